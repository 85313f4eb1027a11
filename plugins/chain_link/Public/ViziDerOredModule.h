#pragma once

#include "Modules/ModuleInterface.h"

/** The module object of "ViziDerOred": it has no data, and its start-up and shutdown do nothing. */
class FViziDerOredModule : public IModuleInterface
{
public:
	void StartupModule() override;
	void ShutdownModule() override;
};
