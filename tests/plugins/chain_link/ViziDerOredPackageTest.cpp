/*
 * Checks how the plug-in's package comes into being: the order of its static registrations, that
 * it is built once whichever of its types is asked for first, what it contains afterwards, and how
 * its module loads and unloads. The registration test only reads the recorded list. The
 * build-order test needs a process in which nothing is built yet, so it works in child processes
 * and reports through their exit code. The tests on the ViziDerOredBuiltTest fixture look at the
 * finished package.
 */
#include "AvaxManager.h"
#include "Modules/ModuleManager.h"
#include "UObject/Package.h"
#include "UObject/Reflection.h"
#include "ViziDerOredModule.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
	const FString PackageName(TEXT("/Script/ViziDerOred"));

	TEST(ViziDerOredPackageTest, RegistrationsRunInTheirStaticInitialisationOrderAfterTheModule)
	{
		TArray<FString> Seen;
		// Stays -1 when no registration matches, which makes the comparison at the end fail, since
		// a found module index is at least 0.
		int32 ModulesBeforeFirst = -1;
		for (const FCompiledInRegistration& R : GetCompiledInRegistrations())
		{
			// This registration is picked by kind and name, so it is listed whatever package it
			// carries.
			const bool bServerCallName = R.Kind == ECompiledInKind::Name && R.Name == FString(TEXT("ServerGetAvaxBlockchainData"));
			if (R.Package != PackageName && !bServerCallName) continue;
			// Taken from the first matching registration only, the earliest point at which the
			// package registers something.
			if (ModulesBeforeFirst < 0) ModulesBeforeFirst = R.ModulesRegisteredBefore;
			Seen.Add(FString(LexToString(R.Kind)) + TEXT(" ") + R.Name);
		}
		// Joining the steps into one string checks order, gaps and repeats in a single comparison
		// of eleven entries.
		EXPECT_EQ(FString::Join(Seen, TEXT("|")), FString(TEXT(
			"name ServerGetAvaxBlockchainData|class UAvaxManager|class object AvaxManager"
			"|class UViziDerOredFunctionLibrary|class object ViziDerOredFunctionLibrary"
			"|record PythonServerUriResponseData|record operations PythonServerUriResponseData"
			"|record PythonServerResponseData|record operations PythonServerResponseData"
			"|record PythonServerRequestData|record operations PythonServerRequestData")));
		const TArray<FName> Modules = FModuleManager::Get().GetStaticallyLinkedModuleNames();
		const int32 ModuleIndex = Modules.Find(FName(TEXT("ViziDerOred")));
		ASSERT_NE(ModuleIndex, INDEX_NONE);
		// An index below the count means the module was already in the list. Index 0 with a count
		// of 1 passes; index 1 with a count of 1 would mean it came later.
		EXPECT_LT(ModuleIndex, ModulesBeforeFirst) << "the module registers before the package's types";
	}

	// Each runs in a fresh child process, so that the type named first is the first one built.
	void ExpectPackageBuiltOnceWhenFirstBuiltIs(void (*BuildFirst)())
	{
		// The verdict leaves the child as its exit code, 0 when all three conditions hold and 1
		// otherwise. Whatever the child builds does not reach the parent, so the next call starts
		// from the same state.
		EXPECT_EXIT(
			{
				BuildFirst();
				ProcessNewlyLoadedUObjects();
				int32 Packages = 0;
				int32 Signatures = 0;
				const TArray<FString>& Steps = GetCompiledInConstructionLog();
				int32 FirstOfPackage = INDEX_NONE;
				for (int32 I = 0; I < Steps.Num(); ++I)
				{
					// Counts the builds but keeps the position of the first one, which bounds the
					// search for types built too early.
					if (Steps[I] == FString(TEXT("package /Script/ViziDerOred"))) { ++Packages; if (FirstOfPackage == INDEX_NONE) FirstOfPackage = I; }
					if (Steps[I] == FString(TEXT("signature PythonServerResponseReceivedDelegate__DelegateSignature"))) ++Signatures;
				}
				// Nothing of the package is built before the package itself.
				bool bPackageFirst = FirstOfPackage != INDEX_NONE;
				for (int32 I = 0; bPackageFirst && I < FirstOfPackage; ++I)
					bPackageFirst = !Steps[I].Contains(FString(TEXT("AvaxManager"))) && !Steps[I].Contains(FString(TEXT("PythonServer")));
				std::exit(Packages == 1 && Signatures == 1 && bPackageFirst ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
	}

	TEST(ViziDerOredPackageDeathTest, PackageIsBuiltOnceWhicheverTypeIsBuiltFirst)
	{
		// Where death tests fork, the fast style lets the child inherit the parent's state, so the
		// parent must not have built the package yet. GoogleTest runs suites whose name ends in
		// DeathTest before the others, which makes the suite's name matter here.
		GTEST_FLAG_SET(death_test_style, "fast");
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { FPythonServerRequestData::StaticStruct(); });
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { FPythonServerUriResponseData::StaticStruct(); });
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { FPythonServerResponseReceivedDelegate::GetSignatureFunction(); });
		// Names no type, so the order is the one ProcessNewlyLoadedUObjects picks itself.
		ExpectPackageBuiltOnceWhenFirstBuiltIs([] { ProcessNewlyLoadedUObjects(); });
	}

	class ViziDerOredBuiltTest : public ::testing::Test
	{
	protected:
		void SetUp() override { ProcessNewlyLoadedUObjects(); }
	};

	TEST_F(ViziDerOredBuiltTest, PackageIsCompiledInWithItsGuidAndHoldsExactlyThePluginsTypes)
	{
		UPackage* Package = FindPackage(*PackageName);
		ASSERT_NE(Package, nullptr);
		EXPECT_EQ(Package, FindCompiledInPackage(PackageName)->Get()) << "asking again gives the same package";
		EXPECT_TRUE(Package->HasAnyPackageFlags(PKG_CompiledIn));
		EXPECT_NE(Package->GetGuid().A, 0u);
		EXPECT_NE(Package->GetGuid().B, 0u);
		EXPECT_EQ(FindCompiledInPackage(PackageName)->GetBuildCount(), 1);

		TArray<UObject*> Objects;
		GetObjectsWithOuter(Package, Objects);
		TArray<FString> Types;
		// Class default objects also live in the package and are left out, so that only the types
		// themselves are compared.
		for (UObject* Object : Objects)
			if (!Object->HasAnyFlags(RF_ClassDefaultObject)) Types.Add(Object->GetClass()->GetName() + TEXT(" ") + Object->GetName());
		// Sorted so that the result does not depend on the order in which the objects were
		// gathered.
		Types.Sort();
		EXPECT_EQ(FString::Join(Types, TEXT("|")), FString(TEXT(
			"Class AvaxManager|Class ViziDerOredFunctionLibrary|Function PythonServerResponseReceivedDelegate__DelegateSignature"
			"|ScriptStruct PythonServerRequestData|ScriptStruct PythonServerResponseData|ScriptStruct PythonServerUriResponseData")));
	}

	TEST_F(ViziDerOredBuiltTest, ModuleIsRegisteredAsViziDerOredAndDoesNothing)
	{
		// Loading first makes the test independent of whether the module was loaded before; at the
		// end it is left unloaded.
		IModuleInterface* Module = FModuleManager::Get().LoadModule(FName(TEXT("ViziDerOred")));
		ASSERT_NE(Module, nullptr);
		EXPECT_NE(dynamic_cast<FViziDerOredModule*>(Module), nullptr);
		EXPECT_FALSE(Module->IsGameModule());
		EXPECT_TRUE(Module->SupportsDynamicReloading());
		EXPECT_TRUE(Module->SupportsAutomaticShutdown());
		EXPECT_TRUE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("ViziDerOred"))));
		EXPECT_TRUE(FModuleManager::Get().UnloadModule(FName(TEXT("ViziDerOred"))));
		EXPECT_FALSE(FModuleManager::Get().IsModuleLoaded(FName(TEXT("ViziDerOred"))));
	}
}
