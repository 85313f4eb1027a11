#pragma once

#include "Containers/UnrealString.h"

class UObject;
class UWorld;

/**
 * Finds the object that a console command names: a full path ("/Game/Maps/Zantrel.World.Actor.Component"),
 * a path inside World ("Actor" or "Actor.Component", names compared ignoring A–Z case), or a class
 * (its path or its name, "ViziDerOredFunctionLibrary"), which stands for its default object.
 * Null when nothing matches; World may be null.
 */
UObject* FindObjectByReference(UWorld* World, const FString& Reference);
