#pragma once

// The main job's console helpers for the plug-in's event: a printer object for `bind`.
#include "AvaxManager.h"
#include "UObject/Reflection.h"

/**
 * Prints every response event it is bound to as one JSON line on stdout:
 * {"Result":"...","data":{...},"uriData":{...}}, records with their members under their declared
 * names, every value a string. Counts what it printed, for `wait events`.
 */
UCLASS()
class UChainLinkEventPrinter : public UObject
{
	DECLARE_CLASS(UChainLinkEventPrinter, UObject)
public:
	/** Events printed by all printers since start-up. */
	static int32 GetPrintedCount();

	DECLARE_FUNCTION(execPrintEvent);
};
