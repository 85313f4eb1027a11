/*
 * Starts the API server through the function library and looks at the processes that result.
 * StageGame lays out a game folder in a temporary directory, installs a probe program where the
 * server belongs and points the engine's base directory there; the tests then call the function
 * and read the reports the probes leave. The working directory and the command line belong to the
 * whole process, so the fixture saves both and puts them back. The last test stages nothing and
 * checks only the reflected declaration.
 */
#include "ViziDerOredFunctionLibrary.h"

#include "Containers/StringConv.h"
#include "Misc/CommandLine.h"
#include "UObject/Class.h"
#include "UObject/Stack.h"
#include "UObject/UObjectGlobals.h"
#include "FileTestSupport.h"
#include "engine/Core/Process/ProcessProbeSupport.h"

#include <gtest/gtest.h>

using namespace ProcessTest;

namespace
{
	// Relative to the game's Content folder; StageGame puts the staged root in front of it.
	const char* const ServerInContent = "ApiServer/VuzEraridodoziVurude.exe";

	class StartPythonApiServerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_FALSE(Temp.Get().empty());
			ProcessNewlyLoadedUObjects();
			// Saved before StageGame replaces the command line with its own base directory.
			PreviousCommandLine = FCommandLine::Get();
			PreviousWorkingDirectory = std::filesystem::current_path();
			// The game runs somewhere else than the server's folder.
			std::filesystem::create_directories(GameWorkingDirectory);
			std::filesystem::current_path(GameWorkingDirectory);
		}
		void TearDown() override
		{
			// Leaves the temporary folder before the fixture's members, and with them the folder,
			// are destroyed.
			std::filesystem::current_path(PreviousWorkingDirectory);
			FCommandLine::Set(*PreviousCommandLine);
			// Waits because a started process may end a little later; once ended it has to be
			// reaped and not linger as a child of the test.
			EXPECT_TRUE(WaitUntil([] { return OurZombies().empty(); })) << "a started server stayed a zombie";
		}

		/**
		 * Lays out a packaged game under Root (executable folder and content, with the stand-in
		 * server when asked) and makes BaseDirArgument the engine's base directory. Returns where
		 * the server is expected.
		 */
		std::string StageGame(const std::string& Root, const std::string& BaseDirArgument, bool bWithServer)
		{
			std::filesystem::create_directories(Root + "/Zantrel/Binaries/Linux");
			std::filesystem::create_directories(Root + "/Zantrel/Content");
			const std::string Server = Root + "/Zantrel/Content/" + ServerInContent;
			if (bWithServer) { EXPECT_TRUE(InstallProbe(Server)); }
			// The quotes keep a path with blanks together as one value; without them it would end
			// at the first blank.
			FCommandLine::Set(*(TEXT("-basedir=\"") + FromUtf8(BaseDirArgument) + TEXT("\"")));
			return Server;
		}

		// Declared ahead of GameWorkingDirectory, whose initialiser uses it; members are
		// initialised in declaration order.
		FileTest::FScopedTempDir Temp;
		const std::string GameWorkingDirectory = Temp / "game working dir";
		FString PreviousCommandLine;
		std::filesystem::path PreviousWorkingDirectory;
	};

	TEST_F(StartPythonApiServerTest, EachCallStartsAnotherServerByItsAbsolutePathWithoutArguments)
	{
		struct Case
		{
			const char* Name;
			std::string Root;
			std::string BaseDirFromRoot;
		};
		// The cases differ in how the base directory is written, yet each expects the same clean
		// path below its root. In the parent-segment case the folder "Other" does not exist, so
		// "Other/.." has to be folded away in the text: Binaries/Other/../Linux becomes
		// Binaries/Linux.
		const Case Cases[] = {
			{"plain install", Temp / "Game", "/Zantrel/Binaries/Linux/"},
			{"blanks and non-ASCII letters", Temp / "Spiele Ördner ✓/Zantrel Ünstall", "/Zantrel/Binaries/Linux/"},
			{"base without its final slash", Temp / "NoSlash", "/Zantrel/Binaries/Linux"},
			{"base with a parent segment", Temp / "Parent", "/Zantrel/Binaries/Other/../Linux/"},
			{"base written with backslashes", Temp / "Backslashes", "\\Zantrel\\Binaries\\Linux"},
		};
		for (const Case& C : Cases)
		{
			SCOPED_TRACE(C.Name);
			// Each case has its own root, so the reports counted below cannot come from an earlier
			// case.
			const std::string Server = StageGame(C.Root, C.Root + C.BaseDirFromRoot, true);

			EXPECT_TRUE(UViziDerOredFunctionLibrary::StartPythonApiServer());
			// The second call must start a second process and not settle for the running one.
			EXPECT_TRUE(UViziDerOredFunctionLibrary::StartPythonApiServer());

			ASSERT_TRUE(WaitUntil([&] { return ReportsOf(Server).size() == 2; })) << "two server processes";
			for (const auto& [Pid, Report] : ReportsOf(Server))
			{
				// The first argument is the program's own path, so a size of one means that
				// nothing was passed. Fatal, because that entry is read next.
				ASSERT_EQ(Report.Args.size(), 1u) << "the server gets no arguments";
				const std::string& Path = Report.Args[0];
				EXPECT_EQ(Path, Server);
				EXPECT_EQ(Path.find('\\'), std::string::npos);
				EXPECT_EQ(Path.find("//"), std::string::npos);
				EXPECT_TRUE(Path.ends_with("/Content/ApiServer/VuzEraridodoziVurude.exe"));
				// The temporary path may lead through a symbolic link; canonical resolves it so
				// that both sides have the same form.
				EXPECT_EQ(Report.Cwd, std::filesystem::canonical(GameWorkingDirectory).string()) << "the game's working directory, not the server's folder";
				// Three is the number of standard streams, so a descriptor that leaked from the
				// game into the server would fail here.
				EXPECT_EQ(Report.Descriptors.size(), 3u);
			}
		}
	}

	TEST_F(StartPythonApiServerTest, MissingServerStillGivesTrueAndStartsNothing)
	{
		const std::string Root = Temp / "Without Server";
		const std::string Server = StageGame(Root, Root + "/Zantrel/Binaries/Linux/", false);
		// Children that already exist are noted first, so that only a process started by the call
		// below counts.
		const std::map<long, char> Before = OurChildren();

		// The result is true even with no file to start, so callers cannot take it as proof of a
		// running server.
		EXPECT_TRUE(UViziDerOredFunctionLibrary::StartPythonApiServer());

		for (const auto& [Child, State] : OurChildren()) EXPECT_TRUE(Before.count(Child)) << "a process was started: " << Child;
		EXPECT_TRUE(ReportsOf(Server).empty());
	}

	TEST_F(StartPythonApiServerTest, ScriptCallThroughTheEngineStartsTheServerAndReturnsTrue)
	{
		const std::string Root = Temp / "Scripted";
		const std::string Server = StageGame(Root, Root + "/Zantrel/Binaries/Linux/", true);
		UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/ViziDerOred.ViziDerOredFunctionLibrary"));
		ASSERT_EQ(Class, UViziDerOredFunctionLibrary::StaticClass());
		UFunction* Function = Class->FindFunctionByName(FName(TEXT("StartPythonApiServer")));
		ASSERT_NE(Function, nullptr);

		FFunctionParams Parms(Function);
		// ProcessEvent needs an object even for a static function; the class default object
		// serves, and no instance has to be made.
		Class->GetDefaultObject()->ProcessEvent(Function, Parms.GetData());

		// Slot 0 is the return value, as the function has no other parameter.
		EXPECT_TRUE(Parms.Get<bool>(0));
		EXPECT_TRUE(WaitUntil([&] { return ReportsOf(Server).size() == 1; }));
	}

	TEST(ViziDerOredFunctionLibraryTest, ClassAndFunctionAreDeclaredAsScriptsSeeThem)
	{
		// This test does not use the fixture, so it has to complete the registration itself.
		ProcessNewlyLoadedUObjects();
		UClass* Class = UViziDerOredFunctionLibrary::StaticClass();
		EXPECT_EQ(Class->GetName(), FString(TEXT("ViziDerOredFunctionLibrary")));
		EXPECT_EQ(Class->GetOuter()->GetName(), FString(TEXT("/Script/ViziDerOred")));
		EXPECT_EQ(Class->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
		EXPECT_EQ(Class->ClassWithin, UObject::StaticClass());
		EXPECT_EQ(Class->ClassConfigName.ToString(), FString(TEXT("Engine")));
		EXPECT_TRUE(Class->HasAllClassFlags(CLASS_Native | CLASS_RequiredAPI));
		EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_TRUE(Class->GetOwnProperties().IsEmpty());

		UFunction* Function = Class->FindFunctionByName(FName(TEXT("StartPythonApiServer")));
		ASSERT_NE(Function, nullptr);
		// An exact match: a further flag, such as one for a pure function, would change how
		// scripts see the call and fails here.
		EXPECT_EQ(Function->FunctionFlags, FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Public | FUNC_BlueprintCallable);
		const TArray<FProperty*>& Params = Function->GetOwnProperties();
		ASSERT_EQ(Params.Num(), 1);
		EXPECT_EQ(Params[0]->GetName(), FString(TEXT("ReturnValue")));
		EXPECT_EQ(Params[0]->GetCPPType(), FString(TEXT("bool")));
		EXPECT_EQ(Params[0]->GetPropertyFlags(), CPF_Parm | CPF_OutParm | CPF_ReturnParm);
		EXPECT_EQ(Function->GetReturnProperty(), Params[0]);
	}
}
