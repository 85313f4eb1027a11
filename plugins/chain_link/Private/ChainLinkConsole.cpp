// `bind` and `wait`: the console commands with which a scripted run (-ExecCmds) shows the events of
// the plug-in's managers. Commands run one after another before the first frame, so `wait` keeps
// the engine ticking (HTTP completions, the world) until its condition holds or its time is up.
#include "ChainLinkConsole.h"

#include "Containers/Ticker.h"
#include "Engine/ObjectReference.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/CommandLine.h"
#include "Misc/CoreGlobals.h"
#include "Misc/Exec.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/PropertyText.h"
#include "UObject/Stack.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace
{
	std::atomic<int32> GPrinted{0};

	TSharedPtr<FJsonValue> ValueAsJson(const FProperty* Property, const void* Value)
	{
		if (CastField<FStrProperty>(Property)) return MakeShared<FJsonValueString>(*static_cast<const FString*>(Value));
		if (const FStructProperty* Record = CastField<FStructProperty>(Property))
		{
			TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
			for (TFieldIterator<FProperty> It(Record->Struct); It; ++It)
				Object->SetField(It->GetName(), ValueAsJson(*It, It->ContainerPtrToValuePtr(Value)));
			return MakeShared<FJsonValueObject>(Object);
		}
		return MakeShared<FJsonValueString>(PropertyText::Export(Property, Value));
	}
}

int32 UChainLinkEventPrinter::GetPrintedCount()
{
	return GPrinted.load();
}

DEFINE_FUNCTION(UChainLinkEventPrinter::execPrintEvent)
{
	// The parameters are read from the block as the function declares them, not copied one by one.
	TSharedRef<FJsonObject> Line = MakeShared<FJsonObject>();
	for (TFieldIterator<FProperty> It(Stack.Node); It; ++It)
		Line->SetField(It->GetName(), ValueAsJson(*It, It->ContainerPtrToValuePtr(Stack.Locals)));
	P_FINISH;
	FString Text;
	FJsonSerializer::Serialize(Line, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Text));
	GLog->Log(Text);
	++GPrinted;
}

namespace
{
	constinit FCompiledInPackage ChainLinkConsolePackage(TEXT("/Script/ChainLinkConsole"));

	FClassDeclaration DeclareChainLinkEventPrinter()
	{
		constexpr EPropertyFlags ValueParm = CPF_Parm | CPF_NativeAccessSpecifierPublic;
		return Class<UChainLinkEventPrinter>(ChainLinkConsolePackage, TEXT("ChainLinkEventPrinter"))
			.Function(TEXT("PrintEvent"), FUNC_Native | FUNC_Public, &UChainLinkEventPrinter::execPrintEvent, {
				Param<FString>(TEXT("Result"), ValueParm),
				Param<FPythonServerResponseData>(TEXT("data"), ValueParm),
				Param<FPythonServerUriResponseData>(TEXT("uriData"), ValueParm),
			});
	}
	const TCompiledInClass<UChainLinkEventPrinter> ChainLinkEventPrinterRegistration(TEXT("UChainLinkEventPrinter"), &DeclareChainLinkEventPrinter);

	// Ticks the engine in short frames until Done holds, the time is up or the engine is told to quit.
	bool TickUntil(const std::function<bool()>& Done, double Seconds)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		auto Last = std::chrono::steady_clock::now();
		while (!Done())
		{
			const auto Now = std::chrono::steady_clock::now();
			if (Now >= Deadline || IsEngineExitRequested()) return false;
			FTicker::GetCoreTicker().Tick(std::chrono::duration<float>(Now - Last).count());
			Last = Now;
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		return true;
	}

	// One attempt, at most a fifth of a second, so that an address that drops the handshake cannot
	// hold the wait beyond its bound.
	bool CanConnect(const sockaddr_in& Address)
	{
		const int Socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		if (Socket < 0) return false;
		bool bConnected = connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0;
		if (!bConnected && errno == EINPROGRESS)
		{
			pollfd Poll{Socket, POLLOUT, 0};
			int Error = 0;
			socklen_t Length = sizeof(Error);
			bConnected = poll(&Poll, 1, 200) == 1 && getsockopt(Socket, SOL_SOCKET, SO_ERROR, &Error, &Length) == 0 && Error == 0;
		}
		close(Socket);
		return bConnected;
	}

	bool ParseAddress(const FString& Text, sockaddr_in& Out)
	{
		FString Host, Port;
		if (!Text.Split(TEXT(":"), &Host, &Port)) return false;
		const std::string PortText = ToUtf8(Port);
		char* End = nullptr;
		const long Number = std::strtol(PortText.c_str(), &End, 10);
		if (PortText.empty() || *End || Number < 1 || Number > 65535) return false;
		Out = {};
		Out.sin_family = AF_INET;
		Out.sin_port = htons(uint16_t(Number));
		return inet_pton(AF_INET, ToUtf8(Host).c_str(), &Out.sin_addr) == 1;
	}

	bool ParseSeconds(const TCHAR*& Stream, double& Seconds)
	{
		FString Token;
		if (!FParse::Token(Stream, Token) || Token.IsEmpty()) return true;
		const std::string Text = ToUtf8(Token);
		char* End = nullptr;
		Seconds = std::strtod(Text.c_str(), &End);
		return !*End && Seconds > 0 && Seconds <= 3600;
	}

	class FChainLinkConsoleCommands final : public FSelfRegisteringExec
	{
	public:
		bool Exec(const TCHAR* Cmd, FOutputDevice& Ar) override
		{
			const TCHAR* Stream = Cmd;
			if (FParse::Command(Stream, TEXT("bind"))) return Bind(Stream, Ar);
			if (FParse::Command(Stream, TEXT("wait"))) return Wait(Stream, Ar);
			return false;
		}

	private:
		/** `bind OBJECT`: a printer on the response event of the manager OBJECT, or of each manager of the actor OBJECT. */
		static bool Bind(const TCHAR* Stream, FOutputDevice& Ar)
		{
			FString Reference;
			FParse::Token(Stream, Reference);
			UObject* Object = FindObjectByReference(GWorld, Reference);
			TArray<UAvaxManager*> Managers;
			if (UAvaxManager* Manager = Cast<UAvaxManager>(Object)) Managers.Add(Manager);
			if (AActor* Actor = Cast<AActor>(Object))
				for (UActorComponent* Component : Actor->GetComponents())
					if (UAvaxManager* Manager = Cast<UAvaxManager>(Component)) Managers.Add(Manager);
			if (Managers.IsEmpty())
			{
				Ar.Log(TEXT("bind: '") + Reference + TEXT("' is neither an AvaxManager nor an actor with one; use: bind OBJECT"));
				return true;
			}
			for (UAvaxManager* Manager : Managers)
			{
				// Rooted: the printer lives as long as the program.
				UChainLinkEventPrinter* Printer = NewObject<UChainLinkEventPrinter>();
				Printer->AddToRoot();
				Manager->OnPythonServerResponseReceivedEvent.AddUniqueDynamic(Printer, FName(TEXT("PrintEvent")));
				Ar.Log(TEXT("bind: printing the events of ") + Manager->GetPathName());
			}
			return true;
		}

		/**
		 * `wait events N [SECONDS]`: until the printers have printed N events in all.
		 * `wait listening HOST:PORT [SECONDS]`: until a TCP connection to the IPv4 address succeeds.
		 * SECONDS defaults to 30; running out of time prints a line and the commands go on.
		 */
		static bool Wait(const TCHAR* Stream, FOutputDevice& Ar)
		{
			const FString Usage = TEXT("wait: use: wait events N [SECONDS] | wait listening HOST:PORT [SECONDS]");
			FString What, Target;
			double Seconds = 30;
			FParse::Token(Stream, What);
			FParse::Token(Stream, Target);
			if (!ParseSeconds(Stream, Seconds))
			{
				Ar.Log(Usage);
				return true;
			}
			if (What == FString(TEXT("events")))
			{
				const std::string CountText = ToUtf8(Target);
				char* End = nullptr;
				const long Count = std::strtol(CountText.c_str(), &End, 10);
				if (CountText.empty() || *End || Count < 0)
				{
					Ar.Log(Usage);
					return true;
				}
				if (!TickUntil([&] { return UChainLinkEventPrinter::GetPrintedCount() >= Count; }, Seconds))
					Ar.Log(TEXT("wait: ") + FString::FromInt(UChainLinkEventPrinter::GetPrintedCount()) + TEXT(" of ") + Target + TEXT(" events when the wait ended"));
				return true;
			}
			sockaddr_in Address;
			if (What == FString(TEXT("listening")) && ParseAddress(Target, Address))
			{
				if (!TickUntil([&] { return CanConnect(Address); }, Seconds))
					Ar.Log(TEXT("wait: nothing listening on ") + Target + TEXT(" when the wait ended"));
				return true;
			}
			Ar.Log(Usage);
			return true;
		}
	};

	FChainLinkConsoleCommands ChainLinkConsoleCommands;
}

UClass* UChainLinkEventPrinter::StaticClass() { return TCompiledInClass<UChainLinkEventPrinter>::StaticClass(); }
