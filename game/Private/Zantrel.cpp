// The primary game module: start-up data and the module's registration under "Zantrel".
#include "Modules/ModuleManager.h"

IMPLEMENT_PRIMARY_GAME_MODULE(FDefaultGameModuleImpl, Zantrel, "Zantrel")

// The module's reflected class registers after the module itself.
#include "TextFileManagerRegistration.inl"
