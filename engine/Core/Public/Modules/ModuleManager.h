#pragma once

#include "Containers/Array.h"
#include "Delegates/Delegate.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CoreGlobals.h"
#include "Modules/ModuleInterface.h"
#include "UObject/NameTypes.h"

#include <memory>
#include <new>

/** The default module object: no state, every default answer. */
class FDefaultModuleImpl : public IModuleInterface
{
};

/** The default object of a game module: as FDefaultModuleImpl, but it is a game module. */
class FDefaultGameModuleImpl : public FDefaultModuleImpl
{
public:
	bool IsGameModule() const override { return true; }
};

/**
 * Loads, keeps and unloads module objects by name. Modules are statically linked: each registers
 * a name and an initialiser during static initialisation. Game thread only (registration runs
 * before main).
 */
class FModuleManager
{
public:
	/** Makes a new module object, owned by the caller from then on; null when it cannot. */
	DECLARE_DELEGATE_RetVal(IModuleInterface*, FInitializeStaticallyLinkedModule)

	/** The one module manager; ready during static initialisation. */
	static FModuleManager& Get();

	/**
	 * Appends (Name, a copy of Initializer) to the list of statically linked modules waiting for
	 * initialisation. A second registration under a name keeps the first.
	 */
	void RegisterStaticallyLinkedModule(const FName& Name, const FInitializeStaticallyLinkedModule& Initializer);
	/** The list's copy of the initialiser registered under Name, or null. */
	const FInitializeStaticallyLinkedModule* FindStaticallyLinkedModuleInitializer(const FName& Name) const;
	/** Registered names in registration order. */
	TArray<FName> GetStaticallyLinkedModuleNames() const;

	/**
	 * Loads the module: calls its initialiser, then the object's StartupModule. Returns the loaded
	 * object (the manager owns it), the same one when already loaded, or null with a message on
	 * stderr when no module of that name is linked in or its initialiser made no object.
	 */
	IModuleInterface* LoadModule(const FName& Name);
	/** LoadModule, where failing is fatal. */
	IModuleInterface& LoadModuleChecked(const FName& Name);
	template <typename ModuleType>
	ModuleType& LoadModuleChecked(const FName& Name) { return static_cast<ModuleType&>(LoadModuleChecked(Name)); }

	/** Calls the object's ShutdownModule, then destroys it. False when it was not loaded. */
	bool UnloadModule(const FName& Name);
	/**
	 * Unloads the module and loads it again, giving a new object (PreUnloadCallback before,
	 * PostLoadCallback after). Refused (null, message) when it is not loaded or does not support
	 * dynamic reloading.
	 */
	IModuleInterface* ReloadModule(const FName& Name);
	/**
	 * At engine exit: every loaded module that supports automatic shutdown gets PreUnloadCallback,
	 * then they are unloaded in the reverse order of loading.
	 */
	void UnloadModulesAtShutdown();

	bool IsModuleLoaded(const FName& Name) const;
	/** The loaded object, or null. */
	IModuleInterface* GetModule(const FName& Name) const;
	template <typename ModuleType>
	ModuleType* GetModulePtr(const FName& Name) const { return static_cast<ModuleType*>(GetModule(Name)); }
	/** Loaded names in the order of loading. */
	TArray<FName> GetLoadedModuleNames() const;

private:
	FModuleManager() = default;

	struct FStaticModule
	{
		FName Name;
		FInitializeStaticallyLinkedModule Initializer;
	};
	struct FLoadedModule
	{
		FName Name;
		std::unique_ptr<IModuleInterface> Module;
	};

	int32 FindLoaded(const FName& Name) const;

	TArray<FStaticModule> StaticModules;
	TArray<FLoadedModule> LoadedModules;
};

/**
 * One static object per statically linked module: its constructor registers the module under
 * ModuleName with an initialiser bound as a raw method to this registrant, which must therefore
 * live for the whole run.
 */
template <class ModuleClass>
class FStaticallyLinkedModuleRegistrant
{
public:
	explicit FStaticallyLinkedModuleRegistrant(const TCHAR* ModuleName)
	{
		FModuleManager::FInitializeStaticallyLinkedModule InitializerDelegate =
			FModuleManager::FInitializeStaticallyLinkedModule::CreateRaw(this, &FStaticallyLinkedModuleRegistrant::InitializeModule);
		FModuleManager::Get().RegisterStaticallyLinkedModule(FName(ModuleName), InitializerDelegate);
	}

	/** A new module object; the module manager owns it. Null when there is no memory for it. */
	IModuleInterface* InitializeModule() { return new (std::nothrow) ModuleClass(); }
};

/** Registers ModuleImplClass as the statically linked module ModuleName (an identifier). */
#define IMPLEMENT_MODULE(ModuleImplClass, ModuleName) \
	static FStaticallyLinkedModuleRegistrant<ModuleImplClass> ModuleRegistrant##ModuleName(TEXT(#ModuleName));

#define IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName) IMPLEMENT_MODULE(ModuleImplClass, ModuleName)

// The fallback engine directory is a build setting of the game module (a text ending in "/").
#ifdef ZANTREL_FOREIGN_ENGINE_DIR
#define IMPLEMENT_FOREIGN_ENGINE_DIR() constinit const TCHAR* GForeignEngineDir = TEXT(ZANTREL_FOREIGN_ENGINE_DIR);
#else
#define IMPLEMENT_FOREIGN_ENGINE_DIR() constinit const TCHAR* GForeignEngineDir = nullptr;
#endif

/**
 * The primary game module of the executable: registers it and defines the start-up data the
 * engine reads from load on (project-name text, any-project flag, fallback engine directory),
 * all constant-initialised.
 */
#define IMPLEMENT_PRIMARY_GAME_MODULE(ModuleImplClass, ModuleName, GameName) \
	constinit TCHAR GInternalProjectName[64] = TEXT(GameName); \
	constinit bool GIsGameAgnosticExe = false; \
	IMPLEMENT_FOREIGN_ENGINE_DIR() \
	IMPLEMENT_GAME_MODULE(ModuleImplClass, ModuleName)
