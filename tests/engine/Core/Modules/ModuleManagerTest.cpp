/*
 * Runs statically linked test modules through their life in FModuleManager and checks the order of
 * the callbacks. Two recording modules append a line to one shared event list from their
 * constructor, destructor and callbacks, and the tests compare that list with the exact sequence
 * expected. The manager is reached through Get() and keeps its modules from one test to the next,
 * so the fixture unloads them and empties the list after each test. Tests that look at one
 * operation clear the list just before it, which leaves out the events of the setup.
 */
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Shared by the recording modules, so events of different modules stay in the order in which
	// they happened. It is defined above the IMPLEMENT_MODULE lines, so it is ready before their
	// static initialisation runs.
	std::vector<std::string> GEvents;

	// The name is a template argument, not a constructor argument, because the module type has to
	// be constructible without arguments. Each name gives a type of its own, which
	// IMPLEMENT_MODULE can register separately.
	template <const char* Name>
	class TRecordingModule : public IModuleInterface
	{
	public:
		TRecordingModule() { GEvents.push_back(std::string("construct ") + Name); }
		~TRecordingModule() override { GEvents.push_back(std::string("destroy ") + Name); }
		void StartupModule() override { GEvents.push_back(std::string("startup ") + Name); }
		void PreUnloadCallback() override { GEvents.push_back(std::string("preunload ") + Name); }
		void PostLoadCallback() override { GEvents.push_back(std::string("postload ") + Name); }
		void ShutdownModule() override { GEvents.push_back(std::string("shutdown ") + Name); }
	};
	// Named arrays with static storage, since a string literal cannot be a template argument
	// itself.
	constexpr char AlphaName[] = "Alpha";
	constexpr char BetaName[] = "Beta";
	using FAlphaModule = TRecordingModule<AlphaName>;
	using FBetaModule = TRecordingModule<BetaName>;

	// Refuses both reloading and automatic shutdown, and records no events. Tests have to ask the
	// manager whether it is still loaded.
	class FFixedModule : public FDefaultModuleImpl
	{
	public:
		bool SupportsDynamicReloading() override { return false; }
		bool SupportsAutomaticShutdown() override { return false; }
	};

	// An allocator that has no memory for this class.
	class FNoMemoryModule : public FDefaultModuleImpl
	{
	public:
		// Being noexcept, it may return null, and the new expression then gives null without
		// running a constructor. It also hides the global forms, so a plain `new FNoMemoryModule`
		// would not compile: the initialiser has to use the nothrow form.
		static void* operator new(size_t, const std::nothrow_t&) noexcept { return nullptr; }
		static void operator delete(void*) noexcept {}
	};

	class ModuleManagerTest : public testing::Test
	{
	protected:
		void TearDown() override
		{
			// Unloading a module that is not loaded just returns false, so the whole list can be
			// tried after every test. ModuleTest_Fixed can go this way too, as it refuses only
			// automatic shutdown.
			for (const TCHAR* Name : {TEXT("ModuleTest_Alpha"), TEXT("ModuleTest_Beta"), TEXT("ModuleTest_Fixed")})
				FModuleManager::Get().UnloadModule(FName(Name));
			// Comes after the unloading, which adds shutdown and destroy events of its own.
			GEvents.clear();
		}
	};
}

IMPLEMENT_MODULE(FAlphaModule, ModuleTest_Alpha)
IMPLEMENT_MODULE(FBetaModule, ModuleTest_Beta)
IMPLEMENT_MODULE(FFixedModule, ModuleTest_Fixed)
IMPLEMENT_MODULE(FNoMemoryModule, ModuleTest_NoMemory)

TEST_F(ModuleManagerTest, RegistrantsListTheirModulesWithABoundCopyOfTheInitialiser)
{
	const TArray<FName> Names = FModuleManager::Get().GetStaticallyLinkedModuleNames();
	const int32 Alpha = Names.Find(FName(TEXT("ModuleTest_Alpha")));
	// Spelt in lower case on purpose: the search compares FNames, which ignore ASCII case.
	const int32 Beta = Names.Find(FName(TEXT("moduletest_beta")));
	ASSERT_NE(Alpha, INDEX_NONE);
	ASSERT_NE(Beta, INDEX_NONE);
	EXPECT_LT(Alpha, Beta) << "the list keeps the order of static initialisation within a file";

	const auto* Initializer = FModuleManager::Get().FindStaticallyLinkedModuleInitializer(FName(TEXT("ModuleTest_Alpha")));
	ASSERT_NE(Initializer, nullptr);
	EXPECT_TRUE(Initializer->IsBound());
	EXPECT_TRUE(Initializer->GetHandle().IsValid());
	EXPECT_TRUE(GEvents.empty()) << "registration makes no module object";
}

TEST_F(ModuleManagerTest, LoadCallsTheInitialiserThenStartupAndUnloadCallsShutdownThenDestroys)
{
	FModuleManager& Manager = FModuleManager::Get();
	const FName Alpha(TEXT("ModuleTest_Alpha"));
	EXPECT_FALSE(Manager.IsModuleLoaded(Alpha));

	IModuleInterface* Module = Manager.LoadModule(Alpha);
	ASSERT_NE(Module, nullptr);
	EXPECT_TRUE(Manager.IsModuleLoaded(Alpha));
	EXPECT_EQ(Manager.GetModule(Alpha), Module);
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("moduletest_ALPHA"))), Module) << "a loaded module is not made again";
	EXPECT_EQ(GEvents, (std::vector<std::string>{"construct Alpha", "startup Alpha"}));

	GEvents.clear();
	EXPECT_TRUE(Manager.UnloadModule(Alpha));
	EXPECT_FALSE(Manager.IsModuleLoaded(Alpha));
	EXPECT_EQ(GEvents, (std::vector<std::string>{"shutdown Alpha", "destroy Alpha"}));
	// The second unload finds nothing and reports it by returning false.
	EXPECT_FALSE(Manager.UnloadModule(Alpha));
}

TEST_F(ModuleManagerTest, ReloadMakesANewObject)
{
	FModuleManager& Manager = FModuleManager::Get();
	const FName Alpha(TEXT("ModuleTest_Alpha"));
	Manager.LoadModule(Alpha);
	GEvents.clear();
	ASSERT_NE(Manager.ReloadModule(Alpha), nullptr);
	// The callbacks around the reload go to different objects: preunload to the old one before its
	// shutdown, postload to the new one after its startup.
	EXPECT_EQ(GEvents, (std::vector<std::string>{"preunload Alpha", "shutdown Alpha", "destroy Alpha", "construct Alpha",
						   "startup Alpha", "postload Alpha"}));
	EXPECT_TRUE(Manager.IsModuleLoaded(Alpha));

	const FName Fixed(TEXT("ModuleTest_Fixed"));
	IModuleInterface* FixedModule = Manager.LoadModule(Fixed);
	EXPECT_EQ(Manager.ReloadModule(Fixed), nullptr) << "a module that does not support dynamic reloading stays";
	// The refused reload returns null, yet the old object stays loaded at the same address.
	EXPECT_EQ(Manager.GetModule(Fixed), FixedModule);
	EXPECT_EQ(Manager.ReloadModule(FName(TEXT("ModuleTest_Beta"))), nullptr) << "not loaded";
}

TEST_F(ModuleManagerTest, LoadFailsCleanlyForAnUnknownNameOrAnInitialiserWithoutMemory)
{
	FModuleManager& Manager = FModuleManager::Get();
	// One capture spans both failed loads, so each message is searched for in the same text.
	testing::internal::CaptureStderr();
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("ModuleTest_NotLinked"))), nullptr);
	EXPECT_EQ(Manager.LoadModule(FName(TEXT("ModuleTest_NoMemory"))), nullptr);
	const std::string Errors = testing::internal::GetCapturedStderr();
	EXPECT_NE(Errors.find("Module 'ModuleTest_NotLinked' could not be loaded: it is not linked into this executable"), std::string::npos) << Errors;
	EXPECT_NE(Errors.find("Module 'ModuleTest_NoMemory' could not be loaded: its initialiser made no module object"), std::string::npos) << Errors;
	EXPECT_FALSE(Manager.IsModuleLoaded(FName(TEXT("ModuleTest_NoMemory"))));
}

TEST_F(ModuleManagerTest, ShutdownUnloadsInReverseOrderOfLoadingAndKeepsModulesWithoutAutomaticShutdown)
{
	FModuleManager& Manager = FModuleManager::Get();
	Manager.LoadModule(FName(TEXT("ModuleTest_Beta")));
	Manager.LoadModule(FName(TEXT("ModuleTest_Fixed")));
	Manager.LoadModule(FName(TEXT("ModuleTest_Alpha")));
	GEvents.clear();
	Manager.UnloadModulesAtShutdown();
	// Two passes show here. Preunload goes first to the modules in loading order, Beta then Alpha;
	// only then is each one shut down and destroyed, in reverse order, so no module is gone while
	// others still get their preunload call.
	EXPECT_EQ(GEvents, (std::vector<std::string>{"preunload Beta", "preunload Alpha", "shutdown Alpha", "destroy Alpha",
						   "shutdown Beta", "destroy Beta"}));
	EXPECT_TRUE(Manager.IsModuleLoaded(FName(TEXT("ModuleTest_Fixed"))));
}

TEST(ModuleInterfaceTest, DefaultAnswers)
{
	FDefaultModuleImpl Module;
	EXPECT_TRUE(Module.SupportsDynamicReloading());
	EXPECT_TRUE(Module.SupportsAutomaticShutdown());
	EXPECT_FALSE(Module.IsGameModule());
	EXPECT_TRUE(FDefaultGameModuleImpl().IsGameModule());
}
