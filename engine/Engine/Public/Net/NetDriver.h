#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Engine/World.h"
#include "Net/NetMessages.h"
#include "UObject/WeakObjectPtr.h"

#include <chrono>
#include <memory>

struct _ENetHost;
struct _ENetPeer;
struct _ENetEvent;
class APlayerController;
class FNetPacketReader;

/** Called with each player controller the server makes, before its creation is replicated. */
DECLARE_DELEGATE_OneParam(FOnPlayerControllerSpawned, APlayerController*)

/**
 * Carries a world's server calls between machines over ENet (one reliable, ordered channel; the
 * messages of Net/NetMessages.h). A driver is either a server or a client, never both.
 *
 * Server: listens (loopback unless told otherwise); for each client that says Hello it spawns a
 * player controller, owned by that connection, and replicates its creation (components included)
 * to that client alone, where it holds ROLE_AutonomousProxy. Other actors that replicate reach
 * every client as ROLE_SimulatedProxy. A server call is run only for an actor that the calling
 * connection owns (others are dropped with a message); a malformed packet, an unknown object or
 * function, parameters that do not fit, or a refused validation (RPC_ValidateFailed) closes that
 * connection alone, with the reason sent to the client first.
 *
 * Client: connects, sends Hello, builds the actors the server replicates, and sends the world's
 * server calls made on them (it is the world's remote function processor). When the connection
 * ends it logs why, removes the replicated actors and keeps running.
 *
 * The driver ticks from the engine loop's ticker (every frame, ENet serviced without waiting) on
 * the game thread; Tick may also be called directly. It does not own the world.
 */
class FNetDriver final : public IRemoteFunctionProcessor
{
public:
	explicit FNetDriver(UWorld* InWorld);
	/**
	 * Stops ticking and ends the connections; the world's actors stay. A server drops its clients
	 * at once; a client first lets its queued server calls reach the server (waiting at most 1 s).
	 */
	~FNetDriver() override;
	FNetDriver(const FNetDriver&) = delete;
	FNetDriver& operator=(const FNetDriver&) = delete;

	/**
	 * Becomes a server listening on BindAddress (a name or an IPv4 address) and Port (0: one the
	 * system picks; GetListenPort tells which). False, with OutError, when the driver is in use or
	 * the address cannot be bound.
	 */
	bool Listen(const FString& BindAddress, uint16 Port, FString& OutError);
	/**
	 * Becomes a client connecting to Host:Port and makes itself the world's remote function
	 * processor. False, with OutError, when it cannot start; how the attempt ends shows later
	 * (IsConnected, IsConnectionClosed, GetCloseReason).
	 */
	bool Connect(const FString& Host, uint16 Port, FString& OutError);

	/**
	 * How long a connection may go unanswered before it counts as lost, a connection attempt
	 * included (10 s by default): a client that the server has not welcomed by then closes the
	 * connection. Applies to connections made after the call.
	 */
	void SetTimeout(uint32 Milliseconds) { TimeoutMs = Milliseconds; }

	/** Services the network: receives and handles every waiting message, replicates, sends. */
	void Tick();

	bool IsServer() const { return Mode == EMode::Server; }
	bool IsClient() const { return Mode == EMode::Client; }
	uint16 GetListenPort() const { return ListenPort; }

	/** Server: the connections that said Hello and are not closed. */
	int32 GetNumJoinedConnections() const;
	/** Server: set before clients join to give player controllers their components. */
	FOnPlayerControllerSpawned OnPlayerControllerSpawned;

	/** Client: the server welcomed this client and the connection is open. */
	bool IsConnected() const;
	/** Client: the connection ended (closed by either side, refused or lost). */
	bool IsConnectionClosed() const { return bClientClosed; }
	/** Client: why the connection ended, as the server gave it or as the client saw it. */
	const FString& GetCloseReason() const { return CloseReason; }
	/** Client: the player controller the server made for this client, once replicated; else null. */
	AActor* GetPlayerController() const;
	/** The actor replicated under Id (on a server: as it tells its clients), or null. */
	AActor* FindReplicatedActor(uint32 Id) const;
	/** The id under which Actor is replicated, or 0. */
	uint32 GetActorId(const AActor* Actor) const;

	/**
	 * Client: sends a server call made on Target (Actor or one of its components) with the
	 * parameters in Parms. False, with a log line, when it is not sent: not connected, an actor the
	 * server did not replicate, or a parameter that cannot travel.
	 */
	bool ProcessRemoteFunction(AActor* Actor, UObject* Target, UFunction* Function, void* Parms) override;

private:
	enum class EMode : uint8 { None, Server, Client };

	/** A replicated actor and, for a player controller, the connection that owns it. */
	struct FReplicatedActor
	{
		uint32 Id = 0;
		TWeakObjectPtr<AActor> Actor;
		uint32 OwnerConnection = 0;
	};

	/** One client, on the server. */
	struct FConnection
	{
		uint32 Id = 0;
		_ENetPeer* Peer = nullptr;
		bool bJoined = false;
		bool bClosing = false;
		TWeakObjectPtr<APlayerController> PlayerController;
		/** Ids of the actors whose creation this client has been sent. */
		TArray<uint32> SentActors;
	};

	bool TickFromTicker(float DeltaTime);
	void HandleEvent(_ENetEvent& Event);

	// Server.
	FConnection* FindConnection(_ENetPeer* Peer);
	void ServerReceive(FConnection& Connection, FNetPacketReader& Reader);
	void ServerHandleHello(FConnection& Connection, const FNetHello& Hello);
	void ServerHandleCall(FConnection& Connection, const FNetServerCall& Call);
	void CloseConnection(FConnection& Connection, const FString& Reason);
	void RemoveConnection(_ENetPeer* Peer);
	/** Registers new replicating actors, forgets destroyed ones, sends what each client lacks. */
	void ServerReplicate();
	FNetSpawnActor DescribeActor(const FReplicatedActor& Entry, const FConnection& To) const;

	// Client.
	void ClientReceive(FNetPacketReader& Reader);
	/** False when the actor cannot be built here (unknown class or component). */
	bool ClientSpawnActor(const FNetSpawnActor& Spawn, FString& OutError);
	void ClientDestroyActor(uint32 Id);
	void ClientClose(const FString& Reason, bool bTellServer);
	/** Closes a connection that the server accepted but has not welcomed in time. */
	void ClientCheckWelcome();
	void DisconnectFromServer();

	void Send(_ENetPeer* Peer, const TArray<uint8>& Packet);
	void Log(const FString& Line) const;

	TWeakObjectPtr<UWorld> World;
	EMode Mode = EMode::None;
	_ENetHost* Host = nullptr;
	uint16 ListenPort = 0;
	uint32 TimeoutMs = 10000;
	FDelegateHandle TickerHandle;

	TArray<FReplicatedActor> ReplicatedActors;
	uint32 NextActorId = 1;

	TArray<std::unique_ptr<FConnection>> Connections;
	uint32 NextConnectionId = 1;

	_ENetPeer* ServerPeer = nullptr;
	std::chrono::steady_clock::time_point WelcomeDeadline;
	bool bWelcomed = false;
	bool bClientClosed = false;
	uint32 PlayerControllerId = 0;
	FString CloseReason;
};
