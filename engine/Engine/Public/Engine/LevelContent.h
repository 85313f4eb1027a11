#pragma once

#include "Containers/UnrealString.h"

class UWorld;

/**
 * A level's content as text, the actors placed in it and their components:
 *
 *     ; a comment
 *     Begin Actor Class=/Script/Engine.Actor Name=ChainLinkActor
 *       Begin Object Class=/Script/ViziDerOred.AvaxManager Name=AvaxManager
 *       End Object
 *     End Actor
 *
 * Classes are named by path; an actor's class derives from Actor, a component's from
 * ActorComponent. Name= is optional (a unique name is made). Blank lines and lines starting with
 * ';' are skipped.
 */
namespace LevelContent
{
	/**
	 * Spawns the actors and components that Text places, in order, into World. Stops at the first
	 * fault and returns false with OutError naming its line; what was placed before it stays.
	 */
	bool Load(UWorld& World, const FString& Text, FString& OutError);

	/**
	 * Loads the level file at Path (relative paths count from the base directory) into World.
	 * A missing file places nothing and is no fault; a file that cannot be read or does not parse
	 * gives false and one line on stderr.
	 */
	bool LoadFile(UWorld& World, const FString& Path);
}
