#pragma once

#include "UObject/UnrealType.h"

/**
 * The engine's text form of property values, used by the console and the event printer:
 * - a text is quoted, with \\, \", \n, \r and \t escaped: "a\"b";
 * - a bool is True or False (read also: true/false, yes/no, 1/0, any letter case);
 * - a record is (member=value,member=value) in declared order; reading takes members by name,
 *   in any order, and leaves the members it does not name as they were;
 * - an array is (value,value); reading replaces the whole array;
 * - an event is the list of its bindings, ("Path.To.Object.Function",...); it is not read.
 * Reading also takes a text without quotes, up to the next ',' or ')', with outer blanks dropped.
 */
namespace PropertyText
{
	/** The value at Value, written out. */
	FString Export(const FProperty* Property, const void* Value);
	/**
	 * Reads Text into the value at Value. False, with a reason in OutError, when the text is not
	 * one value of the property's type or has anything but blanks after it.
	 */
	bool Import(const FProperty* Property, const FString& Text, void* Value, FString* OutError = nullptr);

	// Pieces shared by the properties' own ExportTextItem and ImportText.
	void AppendQuoted(FString& Out, const FString& Text);
	const TCHAR* SkipBlanks(const TCHAR* Buffer);
	/** Reads a quoted or bare text; null when a quote is not closed. */
	const TCHAR* ReadText(const TCHAR* Buffer, FString& Out);
}
