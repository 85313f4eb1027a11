/*
 * Checks the game module's startup data and its registration with the module manager. A copy of
 * the project name is taken during dynamic initialisation and compared later, which shows whether
 * the name was in place that early. The other tests create module objects through the registered
 * initialiser and take the module through load, reload and unload, ending with the manager's list
 * as it began.
 */
#include "Misc/CoreGlobals.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

namespace
{
	// Taken during dynamic initialisation, in no particular order with the game module's own.
	const std::array<TCHAR, 64> GNameAtStaticInit = [] {
		std::array<TCHAR, 64> Copy;
		// Copies the full 64 units and does not stop at the terminator, so the test can compare
		// the tail as well.
		for (int I = 0; I < 64; ++I) Copy[I] = GInternalProjectName[I];
		return Copy;
	}();

	const FName GameModuleName(TEXT("Zantrel"));
}

TEST(GameModuleTest, StartupDataHoldsBeforeAnyInitialiserRuns)
{
	// The empty braces zero the array, so after the 7 units of the name the comparison demands 57
	// zeros.
	std::array<TCHAR, 64> Expected{};
	const std::u16string_view Name = u"Zantrel";
	std::copy(Name.begin(), Name.end(), Expected.begin());
	EXPECT_EQ(GNameAtStaticInit, Expected);
	EXPECT_EQ(std::u16string_view(GInternalProjectName), u"Zantrel");
	EXPECT_FALSE(GIsGameAgnosticExe);
#ifdef EXPECTED_FOREIGN_ENGINE_DIR
	// Fatal, because building a string view from a null pointer is undefined.
	ASSERT_NE(GForeignEngineDir, nullptr);
	EXPECT_EQ(std::u16string_view(GForeignEngineDir), std::u16string_view(TEXT(EXPECTED_FOREIGN_ENGINE_DIR)));
	EXPECT_TRUE(std::u16string_view(GForeignEngineDir).ends_with(u"/"));
#else
	EXPECT_EQ(GForeignEngineDir, nullptr);
#endif
}

TEST(GameModuleTest, RegisteredUnderTheProjectNameWithAnInitialiserThatMakesANewObjectEachCall)
{
	const auto* Initializer = FModuleManager::Get().FindStaticallyLinkedModuleInitializer(GameModuleName);
	ASSERT_NE(Initializer, nullptr);
	EXPECT_EQ(GameModuleName.ToString(), TEXT("Zantrel"));
	ASSERT_TRUE(Initializer->IsBound());

	// The test owns what Execute returns. First stays alive while Second is made, since a freed
	// address could be reused and make two separate objects look like one.
	const std::unique_ptr<IModuleInterface> First(Initializer->Execute());
	const std::unique_ptr<IModuleInterface> Second(Initializer->Execute());
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(First.get(), Second.get());

	// A copy of the list's initialiser is the same binding.
	const FModuleManager::FInitializeStaticallyLinkedModule Copy(*Initializer);
	EXPECT_EQ(Copy.GetHandle(), Initializer->GetHandle());
	const std::unique_ptr<IModuleInterface> Third(Copy.Execute());
	EXPECT_NE(Third.get(), First.get());
}

TEST(GameModuleTest, TheModuleObjectIsAGameModuleThatDoesNothing)
{
	FModuleManager& Manager = FModuleManager::Get();
	const TArray<FName> Before = Manager.GetLoadedModuleNames();
	IModuleInterface* Module = Manager.LoadModule(GameModuleName);
	ASSERT_NE(Module, nullptr);
	EXPECT_TRUE(Module->SupportsDynamicReloading());
	EXPECT_TRUE(Module->SupportsAutomaticShutdown());
	EXPECT_TRUE(Module->IsGameModule());
	EXPECT_EQ(std::u16string_view(GInternalProjectName), u"Zantrel");

	// The object may be replaced by a reload, so the checks continue with the returned pointer and
	// not with Module.
	IModuleInterface* Reloaded = Manager.ReloadModule(GameModuleName);
	ASSERT_NE(Reloaded, nullptr);
	EXPECT_TRUE(Reloaded->IsGameModule());

	EXPECT_TRUE(Manager.UnloadModule(GameModuleName));
	EXPECT_EQ(Manager.GetLoadedModuleNames(), Before);
	EXPECT_EQ(std::u16string_view(GInternalProjectName), u"Zantrel");
	EXPECT_FALSE(GIsGameAgnosticExe);
}
