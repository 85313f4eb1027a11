/*
 * Chooses from the command line whether the game runs as a server, as a client or without network,
 * and owns the one driver that results. The server option is looked at first; otherwise a
 * HOST:PORT argument starts a client, and with neither no driver is made. A malformed port,
 * component class or address is fatal, while a client that cannot start connecting only logs it
 * and carries on. The driver lives in GNetDriver until StopNetMode, and while it exists another
 * start does nothing.
 */
#include "Net/NetMode.h"

#include "Components/ActorComponent.h"
#include "HAL/PlatformMisc.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreGlobals.h"
#include "Misc/OutputDevice.h"
#include "Net/NetDriver.h"
#include "Net/PlayerController.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <chrono>
#include <memory>
#include <thread>

namespace
{
	constexpr uint16 DefaultPort = 7777;
	const FString LoopbackAddress(TEXT("127.0.0.1"));

	std::unique_ptr<FNetDriver> GNetDriver;

	/** A decimal port 1..65535 (0 too when bAllowZero). */
	bool ParsePort(const FString& Text, bool bAllowZero, uint16& OutPort)
	{
		// Five digits at most keep Value within 99999, far from overflow; 65536 passes here and is
		// refused by the range check below.
		if (Text.IsEmpty() || Text.Len() > 5) return false;
		uint32 Value = 0;
		for (const TCHAR Unit : Text.View())
		{
			if (Unit < u'0' || Unit > u'9') return false;
			Value = Value * 10 + uint32(Unit - u'0');
		}
		if (Value > 65535 || (Value == 0 && !bAllowZero)) return false;
		OutPort = uint16(Value);
		return true;
	}

	/** The first argument that is not the project's descriptor, when it is not an option. */
	FString ServerAddressArgument(const TCHAR* CommandLine)
	{
		const TCHAR* Stream = CommandLine;
		FString Token;
		if (!FParse::Token(Stream, Token)) return FString();
		// With a descriptor first, the second token is the candidate; a descriptor alone gives no
		// address.
		if (Token.EndsWith(FString(TEXT(".uproject"))) && !FParse::Token(Stream, Token)) return FString();
		return Token.StartsWith(FString(TEXT("-"))) || !Token.Contains(FString(TEXT(":"))) ? FString() : Token;
	}

	TArray<UClass*> PlayerComponentClasses(const TCHAR* CommandLine)
	{
		TArray<UClass*> Classes;
		FString List;
		if (!FParse::Value(CommandLine, TEXT("PlayerComponents="), List)) return Classes;
		TArray<FString> Paths;
		List.ParseIntoArray(Paths, TEXT(","));
		for (const FString& Path : Paths)
		{
			UClass* Class = static_cast<UClass*>(StaticFindObject(UClass::StaticClass(), nullptr, *Path));
			if (!Class || !Class->IsChildOf(UActorComponent::StaticClass()) || Class->HasAnyClassFlags(CLASS_Abstract))
				LowLevelFatalError(TEXT("-PlayerComponents: '") + Path + TEXT("' is not a component class"));
			Classes.Add(Class);
		}
		return Classes;
	}

	void StartServer(UWorld* World, const TCHAR* CommandLine)
	{
		uint16 Port = DefaultPort;
		FString PortText;
		// Without the option Port stays 7777; 0 is allowed here because Listen then lets the
		// system pick one.
		if (FParse::Value(CommandLine, TEXT("port="), PortText) && !ParsePort(PortText, true, Port))
			LowLevelFatalError(TEXT("-port: '") + PortText + TEXT("' is not a port (0 to 65535)"));
		const TArray<UClass*> Components = PlayerComponentClasses(CommandLine);
		GNetDriver = std::make_unique<FNetDriver>(World);
		// Bound before Listen, so no client can join without the components. The class list is
		// captured by value because the delegate outlives this function.
		GNetDriver->OnPlayerControllerSpawned.BindLambda([Components](APlayerController* PlayerController) {
			// Named after their class, so a client can name its own: PlayerController_0.AvaxManager.
			for (UClass* Class : Components) NewObject<UActorComponent>(PlayerController, Class, Class->GetFName());
		});
		FString Error;
		if (!GNetDriver->Listen(LoopbackAddress, Port, Error)) LowLevelFatalError(TEXT("The server cannot start: ") + Error);
	}

	void StartClient(UWorld* World, const FString& Address)
	{
		int32 Colon = INDEX_NONE;
		// Splits at the last colon: localhost:7777 gives the host localhost and the port 7777. The
		// caller passes only text that contains a colon.
		Address.FindLastChar(u':', Colon);
		const FString Host = Address.Left(Colon);
		uint16 Port = 0;
		if (Host.IsEmpty() || !ParsePort(Address.Mid(Colon + 1), false, Port))
			LowLevelFatalError(TEXT("'") + Address + TEXT("' is not a server address (HOST:PORT)"));
		GNetDriver = std::make_unique<FNetDriver>(World);
		FString Error;
		if (!GNetDriver->Connect(Host, Port, Error))
		{
			// The driver stays in GNetDriver, so GetGameNetDriver still returns it after this
			// failure.
			GLog->Log(TEXT("LogNet: [client] ") + Error + TEXT("; running without network"));
			return;
		}
		// The driver's own time-out ends an attempt that gets no answer; this loop only waits for it.
		while (!GNetDriver->GetPlayerController() && !GNetDriver->IsConnectionClosed() && !IsEngineExitRequested())
		{
			GNetDriver->Tick();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}
}

void StartNetModeFromCommandLine(UWorld* World, const TCHAR* CommandLine)
{
	if (!World || GNetDriver) return;
	if (FParse::Param(CommandLine, TEXT("server")))
	{
		StartServer(World, CommandLine);
		return;
	}
	const FString Address = ServerAddressArgument(CommandLine);
	if (!Address.IsEmpty()) StartClient(World, Address);
}

void StopNetMode()
{
	// Destroying the driver ends its connections; a client may wait up to 1 s here for queued
	// server calls.
	GNetDriver.reset();
}

FNetDriver* GetGameNetDriver()
{
	return GNetDriver.get();
}
