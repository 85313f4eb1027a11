#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"

class UClass;
class UFunction;
class UScriptStruct;

/**
 * The reflected shape of types as JSON, one line per type: what `obj types PACKAGE` prints.
 * - class:    {"kind":"class","name","path","super","within","config","flags":[...],"properties":[...],"functions":[...]}
 * - record:   {"kind":"struct","name","path","flags":[...],"size","alignment","ops":{...},"members":[...]}
 * - event signature: {"kind":"delegate","name","path","flags":[...],"params":[...]}
 * A property is {"name","property","type","flags":[...]} with "struct", "inner" or "signature"
 * where it has one; a function is {"name","flags":[...],"params":[...]}. Flags carry their engine
 * names; members, functions and parameters stand in declared order.
 */
namespace TypeDescription
{
	FString Describe(UClass* Class);
	FString Describe(UScriptStruct* Struct);
	FString DescribeSignature(UFunction* Signature);
	/**
	 * One line per reflected type of the package: classes, then records, then event signatures,
	 * each group by name. False, with OutError set, when no such package exists.
	 */
	bool DescribePackage(const FString& PackageName, TArray<FString>& OutLines, FString& OutError);
}
