#pragma once

// The demonstration company of the host stand-in (--demo-company): its row,
// its clerks and state records at the stand-in, its accounting interface
// posting to a stand-in ADP dealer system on 127.0.0.1 (started when a
// posting needs it, whether or not the program was started with
// --demo-company), a deal file for Get Deals and its first stock. Each step is done once and left alone after
// (a settings row the clerk pointed elsewhere stays); failures go to the
// main window's error log.
namespace DemoCompany {

// Sets the company up on a data root without companies, or completes it
// when its row is there (a first start cut short); leaves other companies
// alone. Runs in the start-up's table work, before the company tables.
void SetUp();
// The company's first stock, once its tables are open (nothing when it is
// not the loaded company or has stock).
void ReceiveStock();
// Before a posting of the loaded company reads its dealer system's address:
// for the demonstration company on the stand-in host whose settings row
// points at the stand-in dealer system (127.0.0.1 and the port it last
// listened on), the stand-in is started (once per program run) and those
// rows follow it to the port it listens on. Nothing for any other company
// or a row the clerk pointed elsewhere.
void UseDealerSystem();
// Ends the stand-in dealer system (the program ends).
void StopDealerSystem();

} // namespace DemoCompany
