#pragma once

#include "HAL/Platform.h"

class FNetDriver;
class UWorld;

/*
 * The executable's network modes, chosen by its command line:
 *   -server [-port=N]   a dedicated server listening on 127.0.0.1:N (7777 by default; 0 picks a
 *                       free port, which the "Listening on" log line names)
 *   HOST:PORT           (the first argument, after a .uproject path if one is given) a client of
 *                       that server
 *   otherwise           standalone: no network
 * On a server, -PlayerComponents=CLASS[,CLASS...] (class paths such as
 * /Script/ViziDerOred.AvaxManager) gives each client's player controller a component of each class,
 * named after the class ("AvaxManager").
 */

/**
 * Starts the mode on World. A client waits, bounded by the connection time-out, until the server
 * has replicated its player controller, so that the commands that run after boot find it; a client
 * that cannot connect logs why and goes on without network. A server that cannot listen, a bad
 * -port, a malformed HOST:PORT or an unknown component class is a fatal error.
 */
void StartNetModeFromCommandLine(UWorld* World, const TCHAR* CommandLine);

/** Drops every connection and the driver; nothing when no mode was started. */
void StopNetMode();

/** The driver of the running mode, or null when standalone. */
FNetDriver* GetGameNetDriver();
