#pragma once

// The entry form's title-processing service sends over the web-service
// library (TJyvParams): installed while the main window runs.
void InstallJyvDealServices();
void UninstallJyvDealServices();
