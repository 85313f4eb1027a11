/*
 * Supplies the plug-in's module class, whose start-up and shutdown do nothing.
 */
#include "ViziDerOredModule.h"

void FViziDerOredModule::StartupModule()
{
}

void FViziDerOredModule::ShutdownModule()
{
}
