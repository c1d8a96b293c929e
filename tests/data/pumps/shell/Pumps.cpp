// Pumps as a unit of the program might write them, for the pump check's own
// test: one says why, one says nothing, one lets the clerk's input in, one
// is said in a comment the blank line parts from it. Never built.

void OnePerKind() {
    // Pump: the steps run one after another on the window thread; between
    // two of them [no transaction open] the window shows how far they are.
    plat::pumpEventsHoldingInput();

    plat::pumpEventsHoldingInput();

    // Pump: the window repaints; any key goes in too.
    QCoreApplication::processEvents();

    // Pump: parted from its call by a blank line.

    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
