#include "LaunchEngineLoop.h"

#include "Containers/Ticker.h"
#include "Engine/LevelContent.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreGlobals.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"
#include "Net/NetMode.h"
#include "ProjectDescriptor.h"
#include "ProjectSelection.h"
#include "UObject/UObjectGlobals.h"

#include <thread>

namespace
{
	// Short enough that a signal or quit is seen at once, long enough not to spin.
	constexpr std::chrono::milliseconds FrameTime(16);
}

FEngineLoop::FEngineLoop() = default;
FEngineLoop::~FEngineLoop() = default;

bool FEngineLoop::FEngineExec::Exec(const TCHAR* Cmd, FOutputDevice& Ar)
{
	const TCHAR* Stream = Cmd;
	if (FParse::Command(Stream, TEXT("quit")))
	{
		Ar.Log(TEXT("Exit requested by the console."));
		RequestEngineExit(TEXT("quit"));
		return true;
	}
	return false;
}

void FEngineLoop::PreInit()
{
	const FProjectSelection Project = SelectProject(GInternalProjectName, GIsGameAgnosticExe, FCommandLine::Get());
	if (!Project.bOk) LowLevelFatalError(Project.Error);
	StoreProjectName(GInternalProjectName, Project.ProjectName);
	if (!Project.ProjectFilePath.IsEmpty()) FPaths::SetProjectFilePath(FPaths::ConvertRelativePathToFull(Project.ProjectFilePath));

	GLog->Log(TEXT("LogInit: Base directory: ") + FPaths::BaseDir());
	GLog->Log(TEXT("LogInit: Project name: ") + FString(GInternalProjectName));
	GLog->Log(TEXT("LogInit: Project directory: ") + FPaths::ConvertRelativePathToFull(FPaths::ProjectDir()));
	GLog->Log(TEXT("LogInit: Engine directory: ") + FPaths::ConvertRelativePathToFull(FPaths::EngineDir()));

	const FString Descriptor = FPaths::ConvertRelativePathToFull(FPaths::GetProjectFilePath());
	const FProjectModuleList Modules = ReadProjectModules(Descriptor);
	if (!Modules.bOk) LowLevelFatalError(TEXT("The project's descriptor could not be read: ") + Modules.Error);
	for (const FName& Name : Modules.Modules)
	{
		if (!FModuleManager::Get().LoadModule(Name))
			LowLevelFatalError(TEXT("The module '") + Name.ToString() + TEXT("' that the project lists could not be loaded"));
	}

	// Object system start-up: build the compiled-in types of the loaded modules.
	ProcessNewlyLoadedUObjects();
}

void FEngineLoop::Init()
{
	// The world is made here, before the commands run.
	CreateGameWorld();
	// The level's content: the actors placed in it (none when the project has no level file).
	LevelContent::LoadFile(*GWorld, FPaths::ProjectContentDir() + TEXT("Maps/Zantrel.t3d"));
	// -server listens; a first argument HOST:PORT joins that server before the commands run.
	StartNetModeFromCommandLine(GWorld, FCommandLine::Get());

	FString ExecCmds;
	if (FParse::Value(FCommandLine::Get(), TEXT("ExecCmds="), ExecCmds))
		for (const FString& Cmd : FConsoleCommands::SplitExecCmds(ExecCmds)) FConsoleCommands::Run(Cmd, *GLog);
	LastFrame = std::chrono::steady_clock::now();
}

void FEngineLoop::Tick()
{
	const auto Now = std::chrono::steady_clock::now();
	const float DeltaTime = std::chrono::duration<float>(Now - LastFrame).count();
	LastFrame = Now;
	FTicker::GetCoreTicker().Tick(DeltaTime);
	const auto Spent = std::chrono::steady_clock::now() - Now;
	if (Spent < FrameTime && !IsEngineExitRequested()) std::this_thread::sleep_for(FrameTime - Spent);
}

void FEngineLoop::Exit()
{
	StopNetMode();
	FModuleManager::Get().UnloadModulesAtShutdown();
	GLog->Log(TEXT("LogExit: Exiting."));
}

int32 FEngineLoop::Run()
{
	FEngineLoop Loop;
	Loop.PreInit();
	Loop.Init();
	while (!IsEngineExitRequested()) Loop.Tick();
	Loop.Exit();
	return 0;
}
