/*
 * Keeps the process-wide list of modules in two stages: initialisers registered under a name, and
 * the live module objects made from them. Loading looks up the initialiser, runs it, records the
 * object and then starts it; unloading shuts the module down before destroying it. Reload and the
 * final shutdown are built from those two steps. Names are the only key, and the order of the
 * loaded list matters because shutdown walks it backwards.
 */
#include "Modules/ModuleManager.h"

FModuleManager& FModuleManager::Get()
{
	// Function-local: registrants run during static initialisation, in any order of files.
	static FModuleManager Manager;
	return Manager;
}

void FModuleManager::RegisterStaticallyLinkedModule(const FName& Name, const FInitializeStaticallyLinkedModule& Initializer)
{
	// The first registration of a name wins; a later one is ignored, so its initialiser never
	// runs.
	if (FindStaticallyLinkedModuleInitializer(Name)) return;
	StaticModules.Add(FStaticModule{Name, Initializer});
}

const FModuleManager::FInitializeStaticallyLinkedModule* FModuleManager::FindStaticallyLinkedModuleInitializer(const FName& Name) const
{
	// The result points into the stored entry, so use it before the list of registrations changes.
	const FStaticModule* Found = StaticModules.FindByPredicate([&](const FStaticModule& M) { return M.Name == Name; });
	return Found ? &Found->Initializer : nullptr;
}

TArray<FName> FModuleManager::GetStaticallyLinkedModuleNames() const
{
	TArray<FName> Names;
	for (const FStaticModule& M : StaticModules) Names.Add(M.Name);
	return Names;
}

int32 FModuleManager::FindLoaded(const FName& Name) const
{
	return LoadedModules.IndexOfByPredicate([&](const FLoadedModule& M) { return M.Name == Name; });
}

IModuleInterface* FModuleManager::LoadModule(const FName& Name)
{
	// An already loaded module is returned without a second StartupModule. This also ends the
	// recursion when a module asks for itself while starting.
	if (IModuleInterface* Loaded = GetModule(Name)) return Loaded;
	const FInitializeStaticallyLinkedModule* Initializer = FindStaticallyLinkedModuleInitializer(Name);
	// Covers both an unregistered name and a registered but unbound delegate; Execute on an
	// unbound delegate is fatal, so it must be ruled out here.
	if (!Initializer || !Initializer->IsBound())
	{
		FPlatformMisc::LowLevelOutputError(TEXT("Module '") + Name.ToString() + TEXT("' could not be loaded: it is not linked into this executable"));
		return nullptr;
	}
	IModuleInterface* Module = Initializer->Execute();
	if (!Module)
	{
		FPlatformMisc::LowLevelOutputError(TEXT("Module '") + Name.ToString() + TEXT("' could not be loaded: its initialiser made no module object"));
		return nullptr;
	}
	// Recorded before start-up, so a module may ask for itself while starting.
	LoadedModules.Add(FLoadedModule{Name, std::unique_ptr<IModuleInterface>(Module)});
	Module->StartupModule();
	return Module;
}

IModuleInterface& FModuleManager::LoadModuleChecked(const FName& Name)
{
	IModuleInterface* Module = LoadModule(Name);
	// The dereference below relies on this call not returning.
	if (!Module) LowLevelFatalError(TEXT("Module '") + Name.ToString() + TEXT("' could not be loaded"));
	return *Module;
}

bool FModuleManager::UnloadModule(const FName& Name)
{
	const int32 Index = FindLoaded(Name);
	if (Index == INDEX_NONE) return false;
	IModuleInterface* Module = LoadedModules[Index].Module.get();
	// The module is still listed while it shuts down, so GetModule can find it from inside
	// ShutdownModule.
	Module->ShutdownModule();
	// Looked up again: shutdown may have loaded or unloaded modules, this one included.
	const int32 After = FindLoaded(Name);
	if (After == INDEX_NONE) return true;
	// Destroyed after it has left the list, so its destructor sees a consistent manager.
	const std::unique_ptr<IModuleInterface> Doomed = std::move(LoadedModules[After].Module);
	// RemoveAt keeps the remaining modules in load order, which UnloadModulesAtShutdown depends
	// on.
	LoadedModules.RemoveAt(After);
	return true;
}

IModuleInterface* FModuleManager::ReloadModule(const FName& Name)
{
	IModuleInterface* Old = GetModule(Name);
	if (!Old)
	{
		FPlatformMisc::LowLevelOutputError(TEXT("Module '") + Name.ToString() + TEXT("' cannot be reloaded: it is not loaded"));
		return nullptr;
	}
	if (!Old->SupportsDynamicReloading())
	{
		FPlatformMisc::LowLevelOutputError(TEXT("Module '") + Name.ToString() + TEXT("' cannot be reloaded: it does not support dynamic reloading"));
		return nullptr;
	}
	Old->PreUnloadCallback();
	// Destroys Old, so pointers to it held elsewhere dangle; callers must switch to the returned
	// object.
	UnloadModule(Name);
	IModuleInterface* New = LoadModule(Name);
	if (New) New->PostLoadCallback();
	return New;
}

void FModuleManager::UnloadModulesAtShutdown()
{
	// Names are copied first because unloading changes LoadedModules, which must not happen while
	// iterating over it.
	TArray<FName> ToUnload;
	for (const FLoadedModule& M : LoadedModules)
		if (M.Module->SupportsAutomaticShutdown()) ToUnload.Add(M.Name);
	// Every listed module gets its callback before the first one is shut down. The fresh lookup
	// skips modules that an earlier callback has unloaded.
	for (const FName& Name : ToUnload)
		if (IModuleInterface* Module = GetModule(Name)) Module->PreUnloadCallback();
	// Last recorded goes first: A, B, C are unloaded as C, B, A. A name that has already gone just
	// makes UnloadModule return false.
	for (int32 I = ToUnload.Num() - 1; I >= 0; --I) UnloadModule(ToUnload[I]);
}

bool FModuleManager::IsModuleLoaded(const FName& Name) const { return FindLoaded(Name) != INDEX_NONE; }

IModuleInterface* FModuleManager::GetModule(const FName& Name) const
{
	const int32 Index = FindLoaded(Name);
	return Index == INDEX_NONE ? nullptr : LoadedModules[Index].Module.get();
}

TArray<FName> FModuleManager::GetLoadedModuleNames() const
{
	TArray<FName> Names;
	for (const FLoadedModule& M : LoadedModules) Names.Add(M.Name);
	return Names;
}
