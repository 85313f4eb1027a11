/*
 * Follows the server's messages on a client and sends server calls back. ClientReceive decodes
 * each packet: Welcome opens the session, SpawnActor and DestroyActor make and remove local copies
 * listed in ReplicatedActors, and a Close or a bad message ends the session through ClientClose.
 * ProcessRemoteFunction goes the other way, naming a local copy by its server id. Both spawning
 * and calling need the Welcome first.
 */
#include "Net/NetDriver.h"

#include "Components/ActorComponent.h"
#include "Net/NetParameters.h"
#include "NetDriverPrivate.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <enet/enet.h>

// The client's side of the driver: the actors the server replicates and the server calls sent.

using namespace NetDriverPrivate;

namespace
{
	FString RoleName(ENetRole Role)
	{
		switch (Role)
		{
		case ROLE_SimulatedProxy: return FString(TEXT("SimulatedProxy"));
		case ROLE_AutonomousProxy: return FString(TEXT("AutonomousProxy"));
		default: return FString::FromInt(Role);
		}
	}
}

bool FNetDriver::IsConnected() const
{
	return IsClient() && bWelcomed && !bClientClosed;
}

AActor* FNetDriver::GetPlayerController() const
{
	// Still null just after the Welcome, which carries only the controller's id; the actor itself
	// comes in a later SpawnActor message.
	return IsConnected() ? FindReplicatedActor(PlayerControllerId) : nullptr;
}

void FNetDriver::ClientReceive(FNetPacketReader& Reader)
{
	ENetMessage Kind{};
	if (!ReadNetMessageKind(Reader, Kind))
	{
		ClientClose(FString(TEXT("malformed packet from the server")), true);
		return;
	}
	// Stays false for a message that is malformed or not allowed at this point, which leads to the
	// close at the end.
	bool bRead = false;
	FString Error;
	switch (Kind)
	{
	case ENetMessage::Welcome:
	{
		FNetWelcome Welcome;
		// A second Welcome or a different protocol version is refused just like a malformed one.
		bRead = ReadNetMessageBody(Reader, Welcome) && !bWelcomed && Welcome.ProtocolVersion == NetProtocolVersion;
		if (!bRead) break;
		bWelcomed = true;
		PlayerControllerId = Welcome.PlayerControllerId;
		Log(FString(TEXT("Welcomed by the server")));
		return;
	}
	case ENetMessage::SpawnActor:
	{
		FNetSpawnActor Spawn;
		bRead = bWelcomed && ReadNetMessageBody(Reader, Spawn);
		if (bRead && !ClientSpawnActor(Spawn, Error))
		{
			ClientClose(Error, true);
			return;
		}
		break;
	}
	case ENetMessage::DestroyActor:
	{
		FNetDestroyActor Destroy;
		bRead = ReadNetMessageBody(Reader, Destroy);
		// Ids without an entry are ignored, so this case does not test bWelcomed.
		if (bRead) ClientDestroyActor(Destroy.ActorId);
		break;
	}
	case ENetMessage::Close:
	{
		FNetClose Close;
		bRead = ReadNetMessageBody(Reader, Close);
		if (!bRead) break;
		// The server has already asked ENet to disconnect, so it need not be told.
		ClientClose(FString(TEXT("closed by the server: ")) + Close.Reason, false);
		return;
	}
	default:
		break;
	}
	// Kinds meant for the server, such as Hello, arrive here through the default case.
	if (!bRead) ClientClose(FString(TEXT("unexpected or malformed ")) + GetNetMessageInfo(uint8(Kind))->Name + TEXT(" from the server"), true);
}

bool FNetDriver::ClientSpawnActor(const FNetSpawnActor& Spawn, FString& OutError)
{
	UWorld* const TheWorld = World.Get();
	UClass* Class = FindConcreteClass(Spawn.ClassPath, AActor::StaticClass());
	// An id that already names a living actor is refused, since later messages could not tell the
	// two apart.
	if (!TheWorld || !Class || FindReplicatedActor(Spawn.ActorId))
	{
		OutError = FString(TEXT("cannot make the replicated actor ")) + FString::FromInt(Spawn.ActorId) + TEXT(" of class ") + Spawn.ClassPath;
		return false;
	}
	AActor* Actor = TheWorld->SpawnActorOfClass(Class);
	if (!Actor)
	{
		OutError = FString(TEXT("cannot spawn ")) + Spawn.ClassPath;
		return false;
	}
	Actor->SetRole(Spawn.Role);
	// Listed before its components are made: if one of them fails, ClientClose finds the
	// half-built actor here and destroys it.
	ReplicatedActors.Add(FReplicatedActor{Spawn.ActorId, Actor, 0});
	for (const FNetComponentInfo& Info : Spawn.Components)
	{
		UClass* ComponentClass = FindConcreteClass(Info.ClassPath, UActorComponent::StaticClass());
		// The last name is the component's and the rest leads to its outer: Root, Arm gives the
		// name Arm inside Root. A single name leaves an empty path, for which FindSubObject
		// returns the actor itself.
		FNetSubObjectPath OuterPath = Info.Path;
		const FName Name(*OuterPath.Pop());
		// A component nested in another can be made only after it, so the order in which the
		// server lists them matters.
		UObject* Outer = FindSubObject(Actor, OuterPath);
		// The actor's own constructor may have made the component already.
		UObject* Existing = Outer ? StaticFindObjectFast(nullptr, Outer, Name) : nullptr;
		// A component that exists must have exactly the server's class; a subclass does not count.
		const bool bMade = Existing ? Existing->GetClass() == ComponentClass
			: ComponentClass && Outer && NewObject<UActorComponent>(Outer, ComponentClass, Name);
		if (!bMade)
		{
			OutError = FString(TEXT("cannot make the component ")) + FString::Join(Info.Path, TEXT(".")) + TEXT(" of class ") + Info.ClassPath;
			return false;
		}
	}
	FString Line = FString(TEXT("Replicated ")) + Actor->GetName() + TEXT(" (") + Spawn.ClassPath + TEXT(") as ") + RoleName(Spawn.Role);
	for (int32 I = 0; I < Spawn.Components.Num(); ++I)
		Line += (I == 0 ? FString(TEXT(" with ")) : FString(TEXT(", "))) + FString::Join(Spawn.Components[I].Path, TEXT("."));
	Log(Line);
	return true;
}

// The entry is removed even when the local actor is already gone.
void FNetDriver::ClientDestroyActor(uint32 Id)
{
	const int32 Index = ReplicatedActors.IndexOfByPredicate([Id](const FReplicatedActor& A) { return A.Id == Id; });
	if (Index == INDEX_NONE) return;
	if (AActor* Actor = ReplicatedActors[Index].Actor.Get()) Actor->Destroy();
	ReplicatedActors.RemoveAt(Index);
}

void FNetDriver::ClientClose(const FString& Reason, bool bTellServer)
{
	// The first reason is kept: the disconnect event that follows a refused packet would otherwise
	// replace it with "connection lost".
	if (bClientClosed) return;
	bClientClosed = true;
	CloseReason = Reason;
	Log(FString(TEXT("Connection to the server ended: ")) + Reason);
	// ServerPeer stays set until ENet reports the disconnection to HandleEvent.
	if (ServerPeer && bTellServer) enet_peer_disconnect(ServerPeer, 0);
	// Proxies of a server that is gone: nothing would keep them in step any more.
	for (const FReplicatedActor& Entry : ReplicatedActors)
		if (AActor* Actor = Entry.Actor.Get()) Actor->Destroy();
	ReplicatedActors.Empty();
}

void FNetDriver::ClientCheckWelcome()
{
	// ENet's own time-out ends an attempt that gets no handshake; a peer that completes the
	// handshake and acknowledges Hello but never welcomes would otherwise hold the client forever.
	if (bWelcomed || bClientClosed || !ServerPeer || ServerPeer->state != ENET_PEER_STATE_CONNECTED) return;
	if (std::chrono::steady_clock::now() >= WelcomeDeadline) ClientClose(FString(TEXT("the server did not welcome this client")), true);
}

// Packs the actor's id, the path from it to Target, the function's name and the parameters into
// one message. For a call on the actor itself the path is empty. True means that the call was
// handed to Send, not that the server ran it.
bool FNetDriver::ProcessRemoteFunction(AActor* Actor, UObject* Target, UFunction* Function, void* Parms)
{
	if (!Function->HasAllFunctionFlags(FUNC_Net | FUNC_NetServer)) return false;
	if (!IsConnected())
	{
		Log(FString(TEXT("Dropped ")) + Function->GetName() + TEXT(": not connected to a server"));
		return false;
	}
	FNetServerCall Call;
	Call.ActorId = GetActorId(Actor);
	FNetPacketWriter Parameters;
	// The id is 0 for an actor that did not come from the server, such as one spawned locally.
	if (Call.ActorId == 0 || !SubObjectPathOf(Actor, Target, Call.SubObject) || !WriteNetParameters(Function, Parms, Parameters))
	{
		Log(FString(TEXT("Cannot send ")) + Function->GetName() + TEXT(" on ") + Target->GetName() + TEXT(": not a replicated actor or parameters that cannot travel"));
		return false;
	}
	Call.FunctionName = Function->GetName();
	Call.Parameters = Parameters.GetBytes();
	Send(ServerPeer, EncodeNetMessage(Call));
	return true;
}
