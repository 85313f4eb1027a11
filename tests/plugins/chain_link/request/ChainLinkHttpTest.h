#pragma once

// Managers in a game world that send real requests to a loopback server, and recorders of their events.
#include "AvaxManager.h"
#include "EventRecorder.h"
#include "HttpModule.h"
#include "HttpTestSupport.h"
#include "LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

/** An answer of status 200 whose body is Body. */
FScriptedAnswer AnswerWith(const std::string& Body, int Status = 200);

class FChainLinkHttpTest : public ::testing::Test
{
protected:
	void SetUp() override;
	void TearDown() override;

	/** A manager on a new actor that holds ROLE_Authority, so it sends requests itself. */
	UAvaxManager* MakeManager();
	/** A rooted recorder bound to Manager's event; unrooted at the end of the test. */
	UEventRecorder* Record(UAvaxManager* Manager);

	/**
	 * Sends Request from Manager as SendPythonServerRequest does, but keeps the request to tick
	 * until its completion has run. False when it did not complete in time.
	 */
	static bool SendAndComplete(UAvaxManager* Manager, const FPythonServerRequestData& Request);

	/** A request record whose address is Url and whose other members are the defaults. */
	static FPythonServerRequestData RequestTo(const std::string& Url);

private:
	TArray<UEventRecorder*> Recorders;
};
