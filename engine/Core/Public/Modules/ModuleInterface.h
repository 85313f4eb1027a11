#pragma once

/**
 * A module object, made by its module's initialiser when the module manager loads the module.
 * The virtual operations keep the engine's order; every default does nothing or answers the
 * engine's default.
 */
class IModuleInterface
{
public:
	virtual ~IModuleInterface() {}
	/** Called right after the object is made, on load. */
	virtual void StartupModule() {}
	/** Called before the module is unloaded at shutdown or for a reload. */
	virtual void PreUnloadCallback() {}
	/** Called after the module has been loaded again by a reload. */
	virtual void PostLoadCallback() {}
	/** Called before the object is destroyed, on unload. */
	virtual void ShutdownModule() {}
	virtual bool SupportsDynamicReloading() { return true; }
	virtual bool SupportsAutomaticShutdown() { return true; }
	virtual bool IsGameModule() const { return false; }
};
