/*
 * Creates the two data modules and fills the options registry with callbacks that build and save
 * their pages; the modules are held by the caller's pointers.
 */
#include "dealer/options/DealerRegistration.h"

#include "core/config/OptionsRegistry.h"
#include "dealer/accounting/TdmdAI.h"
#include "dealer/accounting/TfrmAIAccountingList.h"
#include "dealer/options/TdmdAWS.h"
#include "dealer/options/TfraAWSOptions.h"
#include "dealer/options/TfraAdpAIOptions.h"
#include "dealer/options/TfraRrAIOptions.h"

void RegisterDealerFunctions(std::unique_ptr<TdmdAI>& accounting, std::unique_ptr<TdmdAWS>& webSuite) {
    accounting = std::make_unique<TdmdAI>();
    InstallAccountingList();
    OptionsEntries& options = OptionsRegistry();
    options.adpAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraAdpAIOptions(*dmdAI, parent) : nullptr;
    };
    // The cast is unchecked: `frame` must be the page that this entry's create returned. The R&R
    // entry shares this callback.
    options.adpAccounting.save = [](QWidget* frame) { static_cast<TfraAcctOptions*>(frame)->FrameExit(); };
    options.rrAccounting.create = [](QWidget* parent) -> QWidget* {
        return dmdAI ? new TfraRrAIOptions(*dmdAI, parent) : nullptr;
    };
    options.rrAccounting.save = options.adpAccounting.save;
    TdmdAWS::RegisterTables();
    webSuite = std::make_unique<TdmdAWS>();
    // The page callback keeps this raw pointer, so the object in webSuite must outlive any use of
    // that callback.
    TdmdAWS* settings = webSuite.get();
    options.adpWebSuite.create = [settings](QWidget* parent) -> QWidget* { return new TfraAWSOptions(*settings, parent); };
    options.adpWebSuite.save = [](QWidget* frame) { static_cast<TfraAWSOptions*>(frame)->PostPending(); };
}
