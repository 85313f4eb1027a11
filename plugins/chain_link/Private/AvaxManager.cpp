/*
 * Routes a request for blockchain data to the instance whose actor has authority. A call made
 * elsewhere is packed into a parameter block and passed to ProcessEvent; the exec function then
 * unpacks it, validates it and runs the body, which re-enters GetAvaxBlockchainData and takes the
 * sending branch there.
 */
#include "AvaxManager.h"

#include "ChainLinkSettings.h"
#include "GameFramework/Actor.h"
#include "UObject/Stack.h"
#include "ViziDerOredDeclarations.h"

UAvaxManager::UAvaxManager()
{
	PrimaryComponentTick.bCanEverTick = false;
}

void UAvaxManager::GetAvaxBlockchainData(FPythonServerRequestData pythonServerRequestData)
{
	// Without an owning actor there is no role to route by: nothing happens.
	AActor* Owner = GetOwner();
	if (!Owner) return;
	if (Owner->GetLocalRole() >= ROLE_Authority)
	{
		SendPythonServerRequest(pythonServerRequestData);
	}
	else
	{
		ServerGetAvaxBlockchainData(pythonServerRequestData);
	}
}

void UAvaxManager::ServerGetAvaxBlockchainData(FPythonServerRequestData pythonServerRequestData)
{
	UFunction* Function = FindFunctionChecked(NAME_UAvaxManager_ServerGetAvaxBlockchainData);
	FFunctionParams Parms(Function);
	// Index 0 is the sole parameter that DeclareAvaxManager lists for this function; the block is
	// laid out from that declaration, so the two must change together.
	Parms.Set(0, pythonServerRequestData);
	ProcessEvent(Function, Parms.GetData());
}

bool UAvaxManager::ServerGetAvaxBlockchainData_Validate(FPythonServerRequestData pythonServerRequestData)
{
	return ChainLinkSettings::IsAdmittedAddress(pythonServerRequestData.pythonServerAddress)
		&& ChainLinkSettings::IsSentVerb(pythonServerRequestData.requestVerb);
}

void UAvaxManager::ServerGetAvaxBlockchainData_Implementation(FPythonServerRequestData pythonServerRequestData)
{
	GetAvaxBlockchainData(pythonServerRequestData);
}

DEFINE_FUNCTION(UAvaxManager::execGetAvaxBlockchainData)
{
	P_GET_STRUCT(FPythonServerRequestData, Z_Param_pythonServerRequestData);
	P_FINISH;
	P_THIS->GetAvaxBlockchainData(Z_Param_pythonServerRequestData);
}

DEFINE_FUNCTION(UAvaxManager::execServerGetAvaxBlockchainData)
{
	P_GET_STRUCT(FPythonServerRequestData, Z_Param_pythonServerRequestData);
	P_FINISH;
	// Validation comes before the body, so a refused record starts no HTTP request.
	if (!P_THIS->ServerGetAvaxBlockchainData_Validate(Z_Param_pythonServerRequestData))
	{
		RPC_ValidateFailed(TEXT("ServerGetAvaxBlockchainData_Validate"));
		return;
	}
	P_THIS->ServerGetAvaxBlockchainData_Implementation(Z_Param_pythonServerRequestData);
}
