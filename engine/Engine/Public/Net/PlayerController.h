#pragma once

#include "GameFramework/Actor.h"

/**
 * The actor a server makes for each client connection. The connection owns it, so the client may
 * make server calls on it and its components; it is replicated to that client alone, where it
 * holds ROLE_AutonomousProxy.
 */
UCLASS()
class APlayerController : public AActor
{
	DECLARE_CLASS(APlayerController, AActor)
public:
	APlayerController() { SetReplicates(true); }
};
