#pragma once

#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "HAL/PlatformMisc.h"
#include "Policies/PrettyJsonPrintPolicy.h"
#include "Serialization/JsonText.h"
#include "Templates/SharedPointer.h"

/**
 * Writes one JSON value (normally an object) as text, appending straight to a caller's FString.
 * Members are written with an identifier, array elements and the top-level value without. Misuse
 * (a member without a name, an end that matches no start, a second top-level value, writing after
 * Close) writes nothing, prints a message on stderr and makes Close report false.
 *
 * With the pretty policy and an initial indent of N: "{" opens the text, each member stands on a
 * line of its own after CR LF and N+1 tabs as "name": value, a comma directly after each value but
 * the last, then CR LF, N tabs and "}". Empty objects and arrays are written "{}" and "[]".
 */
template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriter
{
public:
	/** Stream must outlive the writer; the text is appended to what it holds. */
	static TSharedRef<TJsonWriter> Create(FString* Stream, int32 InitialIndentLevel = 0)
	{
		return MakeShared<TJsonWriter>(Stream, InitialIndentLevel);
	}

	TJsonWriter(FString* InStream, int32 InitialIndentLevel) : Stream(InStream), IndentBase(InitialIndentLevel > 0 ? InitialIndentLevel : 0)
	{
		if (!Stream) Fail(TEXT("no text to write into"));
		Scopes.Reserve(16);
	}

	void WriteObjectStart() { if (BeginValue(nullptr)) OpenScope(EScope::Object); }
	void WriteObjectStart(const FString& Identifier) { if (BeginValue(&Identifier)) OpenScope(EScope::Object); }
	void WriteObjectEnd() { CloseScope(EScope::Object); }
	void WriteArrayStart() { if (BeginValue(nullptr)) OpenScope(EScope::Array); }
	void WriteArrayStart(const FString& Identifier) { if (BeginValue(&Identifier)) OpenScope(EScope::Array); }
	void WriteArrayEnd() { CloseScope(EScope::Array); }

	void WriteValue(const FString& Value) { if (BeginValue(nullptr)) JsonText::AppendQuoted(*Stream, Value.View()); }
	void WriteValue(const TCHAR* Value) { if (BeginValue(nullptr)) JsonText::AppendQuoted(*Stream, Value ? Value : u""); }
	void WriteValue(double Value) { if (BeginValue(nullptr)) JsonText::AppendNumber(*Stream, Value); }
	void WriteValue(int32 Value) { WriteValue(int64(Value)); }
	void WriteValue(int64 Value) { if (BeginValue(nullptr)) JsonText::AppendInteger(*Stream, Value); }
	void WriteValue(bool Value) { if (BeginValue(nullptr)) AppendLiteral(Value ? TEXT("true") : TEXT("false")); }
	void WriteNull() { if (BeginValue(nullptr)) AppendLiteral(TEXT("null")); }

	void WriteValue(const FString& Identifier, const FString& Value) { if (BeginValue(&Identifier)) JsonText::AppendQuoted(*Stream, Value.View()); }
	void WriteValue(const FString& Identifier, const TCHAR* Value) { if (BeginValue(&Identifier)) JsonText::AppendQuoted(*Stream, Value ? Value : u""); }
	void WriteValue(const FString& Identifier, double Value) { if (BeginValue(&Identifier)) JsonText::AppendNumber(*Stream, Value); }
	void WriteValue(const FString& Identifier, int32 Value) { WriteValue(Identifier, int64(Value)); }
	void WriteValue(const FString& Identifier, int64 Value) { if (BeginValue(&Identifier)) JsonText::AppendInteger(*Stream, Value); }
	void WriteValue(const FString& Identifier, bool Value) { if (BeginValue(&Identifier)) AppendLiteral(Value ? TEXT("true") : TEXT("false")); }
	void WriteNull(const FString& Identifier) { if (BeginValue(&Identifier)) AppendLiteral(TEXT("null")); }

	/**
	 * Ends writing; nothing can be written after it. True when exactly one complete top-level
	 * value was written, every start has its end and nothing was misused, then or since (so a
	 * second Close also reports a write attempted after the first).
	 */
	bool Close()
	{
		if (!bClosed)
		{
			bClosed = true;
			if (!(bRootStarted && Scopes.IsEmpty()) && !bFailed) Fail(TEXT("closed before the value was complete"));
		}
		return !bFailed;
	}

	/** Makes room for about Count more characters at once, so long texts grow in one step. */
	void ReserveAdditional(int32 Count)
	{
		if (Stream && Stream->Len() + Count > Stream->GetAllocatedSize()) Stream->Reserve(Stream->Len() + Count);
	}

private:
	enum class EScope : uint8
	{
		Object,
		Array,
	};
	struct FScope
	{
		EScope Kind;
		bool bHasItems;
	};

	bool Fail(const TCHAR* Why)
	{
		bFailed = true;
		FPlatformMisc::LowLevelOutputError(FString(TEXT("JSON writer: ")) + Why);
		return false;
	}

	/** Checks that a value may stand here and writes what goes before it. */
	bool BeginValue(const FString* Identifier)
	{
		if (!Stream) return false;
		if (bClosed) return Fail(TEXT("written after Close"));
		if (Scopes.IsEmpty())
		{
			if (bRootStarted) return Fail(TEXT("a second top-level value"));
			if (Identifier) return Fail(TEXT("a named value outside an object"));
			bRootStarted = true;
			return true;
		}
		FScope& Scope = Scopes.Last();
		if (Scope.Kind == EScope::Object && !Identifier) return Fail(TEXT("an object member without a name"));
		if (Scope.Kind == EScope::Array && Identifier) return Fail(TEXT("an array element with a name"));
		if (Scope.bHasItems) Stream->AppendChar(u',');
		Scope.bHasItems = true;
		PrintPolicy::WriteLineStart(*Stream, IndentBase + Scopes.Num());
		if (Identifier)
		{
			JsonText::AppendQuoted(*Stream, Identifier->View());
			Stream->AppendChar(u':');
			PrintPolicy::WriteSpace(*Stream);
		}
		return true;
	}

	void OpenScope(EScope Kind)
	{
		Stream->AppendChar(Kind == EScope::Object ? u'{' : u'[');
		Scopes.Add(FScope{Kind, false});
	}

	void CloseScope(EScope Kind)
	{
		if (!Stream) return;
		if (bClosed) { Fail(TEXT("written after Close")); return; }
		if (Scopes.IsEmpty() || Scopes.Last().Kind != Kind) { Fail(TEXT("an end without its start")); return; }
		const bool bHadItems = Scopes.Pop().bHasItems;
		if (bHadItems) PrintPolicy::WriteLineStart(*Stream, IndentBase + Scopes.Num());
		Stream->AppendChar(Kind == EScope::Object ? u'}' : u']');
	}

	void AppendLiteral(const TCHAR* Literal) { Stream->Append(Literal); }

	FString* Stream;
	int32 IndentBase;
	TArray<FScope> Scopes;
	bool bRootStarted = false;
	bool bFailed = false;
	bool bClosed = false;
};

/** Makes writers; TJsonWriterFactory<>::Create(&Text) writes the indented form. */
template <class CharType = TCHAR, class PrintPolicy = TPrettyJsonPrintPolicy<CharType>>
class TJsonWriterFactory
{
public:
	/** See TJsonWriter::Create. */
	static TSharedRef<TJsonWriter<CharType, PrintPolicy>> Create(FString* Stream, int32 InitialIndentLevel = 0)
	{
		return TJsonWriter<CharType, PrintPolicy>::Create(Stream, InitialIndentLevel);
	}
};
