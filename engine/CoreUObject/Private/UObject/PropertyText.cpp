/*
 * Writes property values as text and reads them back. Strings are quoted and escaped, and structs
 * and arrays are parenthesized lists whose items are handled by the property of the member or
 * element, so nesting follows the types. Readers return the position after what they consumed, or
 * null on failure, and the caller continues from there. Export and Import are the entry points for
 * a whole value.
 */
#include "UObject/PropertyText.h"

#include "UObject/Class.h"
#include "UObject/ScriptDelegates.h"

namespace PropertyText
{
	// Escapes the characters that would end or break a quoted string, so ReadText gets the same
	// text back: a"b is written as "a\"b".
	void AppendQuoted(FString& Out, const FString& Text)
	{
		Out.AppendChar(TCHAR('"'));
		for (int32 I = 0; I < Text.Len(); ++I)
		{
			const TCHAR C = Text[I];
			switch (C)
			{
			case TCHAR('\\'): Out.Append(TEXT("\\\\")); break;
			case TCHAR('"'): Out.Append(TEXT("\\\"")); break;
			case TCHAR('\n'): Out.Append(TEXT("\\n")); break;
			case TCHAR('\r'): Out.Append(TEXT("\\r")); break;
			case TCHAR('\t'): Out.Append(TEXT("\\t")); break;
			default: Out.AppendChar(C); break;
			}
		}
		Out.AppendChar(TCHAR('"'));
	}

	const TCHAR* SkipBlanks(const TCHAR* Buffer)
	{
		while (*Buffer == TCHAR(' ') || *Buffer == TCHAR('\t') || *Buffer == TCHAR('\r') || *Buffer == TCHAR('\n')) ++Buffer;
		return Buffer;
	}

	// Reads a quoted or bare string and returns the position behind it, or null when a quote is
	// never closed.
	const TCHAR* ReadText(const TCHAR* Buffer, FString& Out)
	{
		Out.Reset();
		Buffer = SkipBlanks(Buffer);
		if (*Buffer != TCHAR('"'))
		{
			// Bare text ends at a comma or closing parenthesis, which stays unread for the list
			// reader. From " abc , x" Out becomes abc and the result points at the comma. Empty
			// bare text is accepted as an empty string.
			const TCHAR* Start = Buffer;
			while (*Buffer && *Buffer != TCHAR(',') && *Buffer != TCHAR(')')) ++Buffer;
			Out = FString(int32(Buffer - Start), Start).TrimStartAndEnd();
			return Buffer;
		}
		for (++Buffer; *Buffer != TCHAR('"'); ++Buffer)
		{
			if (!*Buffer) return nullptr;
			if (*Buffer == TCHAR('\\'))
			{
				++Buffer;
				switch (*Buffer)
				{
				// Text ending in a backslash must stop here; otherwise the loop would step past
				// the terminator.
				case 0: return nullptr;
				case TCHAR('n'): Out.AppendChar(TCHAR('\n')); break;
				case TCHAR('r'): Out.AppendChar(TCHAR('\r')); break;
				case TCHAR('t'): Out.AppendChar(TCHAR('\t')); break;
				// Covers the escaped quote and backslash, and keeps any other escaped character as
				// it is.
				default: Out.AppendChar(*Buffer); break;
				}
				continue;
			}
			Out.AppendChar(*Buffer);
		}
		return Buffer + 1;
	}

	FString Export(const FProperty* Property, const void* Value)
	{
		FString Out;
		Property->ExportTextItem(Out, Value);
		return Out;
	}

	// On false the value may already be partly changed, because items are written while the text
	// is being parsed. OutError may be null.
	bool Import(const FProperty* Property, const FString& Text, void* Value, FString* OutError)
	{
		const TCHAR* End = Property->ImportText(*Text, Value);
		if (!End)
		{
			if (OutError) *OutError = FString(TEXT("not a value of type ")) + Property->GetCPPType() + TEXT(": ") + Text;
			return false;
		}
		// Only blanks may follow the value: for a bool, "True )" is refused although True itself
		// was read and stored.
		if (*SkipBlanks(End))
		{
			if (OutError) *OutError = FString(TEXT("unexpected text after the value: ")) + FString(End);
			return false;
		}
		return true;
	}
}

namespace
{
	/** Reads "(item,item,...)", calling ReadItem for each; null on a malformed list. */
	template <typename ReadItemType>
	const TCHAR* ReadList(const TCHAR* Buffer, ReadItemType ReadItem)
	{
		Buffer = PropertyText::SkipBlanks(Buffer);
		if (*Buffer != TCHAR('(')) return nullptr;
		Buffer = PropertyText::SkipBlanks(Buffer + 1);
		// Handles "()" here, so ReadItem is not called for an empty list.
		if (*Buffer == TCHAR(')')) return Buffer + 1;
		for (;;)
		{
			// After a comma an item is required, and ReadItem judges what stands there. For an
			// array of strings "(a,)" gives two elements, the second one empty; for a struct it
			// fails, as the member name is empty.
			Buffer = ReadItem(PropertyText::SkipBlanks(Buffer));
			if (!Buffer) return nullptr;
			Buffer = PropertyText::SkipBlanks(Buffer);
			if (*Buffer == TCHAR(')')) return Buffer + 1;
			if (*Buffer != TCHAR(',')) return nullptr;
			++Buffer;
		}
	}

	bool IsNameChar(TCHAR C)
	{
		return (C >= TCHAR('a') && C <= TCHAR('z')) || (C >= TCHAR('A') && C <= TCHAR('Z')) || (C >= TCHAR('0') && C <= TCHAR('9')) || C == TCHAR('_');
	}
}

void FStrProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue) const
{
	PropertyText::AppendQuoted(ValueStr, GetPropertyValue(PropertyValue));
}

const TCHAR* FStrProperty::ImportText(const TCHAR* Buffer, void* Data) const
{
	FString Value;
	const TCHAR* End = PropertyText::ReadText(Buffer, Value);
	// Data is written only after a complete read, so a failed one leaves the old string.
	if (End) SetPropertyValue(Data, Value);
	return End;
}

void FBoolProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue) const
{
	ValueStr.Append(GetPropertyValue(PropertyValue) ? TEXT("True") : TEXT("False"));
}

// Accepts the words below in any letter case, quoted or bare; anything else fails and leaves Data
// untouched.
const TCHAR* FBoolProperty::ImportText(const TCHAR* Buffer, void* Data) const
{
	FString Word;
	const TCHAR* End = PropertyText::ReadText(Buffer, Word);
	if (!End) return nullptr;
	static const TCHAR* const TrueWords[] = {TEXT("True"), TEXT("Yes"), TEXT("1")};
	static const TCHAR* const FalseWords[] = {TEXT("False"), TEXT("No"), TEXT("0")};
	for (const TCHAR* W : TrueWords)
		if (Word.Equals(W, ESearchCase::IgnoreCase)) { SetPropertyValue(Data, true); return End; }
	for (const TCHAR* W : FalseWords)
		if (Word.Equals(W, ESearchCase::IgnoreCase)) { SetPropertyValue(Data, false); return End; }
	return nullptr;
}

// Writes "(Name=value,Name=value)" in the order of the field iterator.
void FStructProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue) const
{
	ValueStr.AppendChar(TCHAR('('));
	bool bFirst = true;
	for (TFieldIterator<FProperty> It(Struct); It; ++It)
	{
		if (!bFirst) ValueStr.AppendChar(TCHAR(','));
		bFirst = false;
		ValueStr.Append(It->GetName());
		ValueStr.AppendChar(TCHAR('='));
		It->ExportTextItem(ValueStr, It->ContainerPtrToValuePtr(PropertyValue));
	}
	ValueStr.AppendChar(TCHAR(')'));
}

// Members are found by name, so they may come in any order, and those not mentioned keep their
// current value. An unknown name fails the whole import, but members read before it stay written.
const TCHAR* FStructProperty::ImportText(const TCHAR* Buffer, void* Data) const
{
	return ReadList(Buffer, [&](const TCHAR* At) -> const TCHAR* {
		const TCHAR* NameStart = At;
		while (IsNameChar(*At)) ++At;
		const FString MemberName(int32(At - NameStart), NameStart);
		FProperty* Member = MemberName.IsEmpty() ? nullptr : Struct->FindPropertyByName(FName(MemberName));
		At = PropertyText::SkipBlanks(At);
		if (!Member || *At != TCHAR('=')) return nullptr;
		return Member->ImportText(At + 1, Member->ContainerPtrToValuePtr(Data));
	});
}

void FArrayProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue) const
{
	// The helper takes a mutable pointer, hence the cast; this method only reads through it.
	FScriptArrayHelper Helper(this, const_cast<void*>(PropertyValue));
	ValueStr.AppendChar(TCHAR('('));
	for (int32 I = 0; I < Helper.Num(); ++I)
	{
		if (I > 0) ValueStr.AppendChar(TCHAR(','));
		Inner->ExportTextItem(ValueStr, Helper.GetRawPtr(I));
	}
	ValueStr.AppendChar(TCHAR(')'));
}

const TCHAR* FArrayProperty::ImportText(const TCHAR* Buffer, void* Data) const
{
	FScriptArrayHelper Helper(this, Data);
	// Old elements go before parsing starts, so a malformed list leaves the array with just the
	// items added up to the error.
	Helper.EmptyValues();
	return ReadList(Buffer, [&](const TCHAR* At) -> const TCHAR* {
		const int32 Index = Helper.AddValues(1);
		// The element address is fetched after AddValues, since growing the array may move its
		// storage.
		return Inner->ImportText(At, Helper.GetRawPtr(Index));
	});
}

void FMulticastInlineDelegateProperty::ExportTextItem(FString& ValueStr, const void* PropertyValue) const
{
	const FMulticastScriptDelegate& Event = GetPropertyValue(PropertyValue);
	ValueStr.AppendChar(TCHAR('('));
	bool bFirst = true;
	for (const FScriptDelegate& Binding : Event.GetInvocationList())
	{
		if (!bFirst) ValueStr.AppendChar(TCHAR(','));
		bFirst = false;
		PropertyText::AppendQuoted(ValueStr, Binding.ToString());
	}
	ValueStr.AppendChar(TCHAR(')'));
}

const TCHAR* FMulticastInlineDelegateProperty::ImportText(const TCHAR*, void*) const
{
	// Bindings can be exported but not imported: null makes Import report an error, and a list
	// containing such a value fails with it.
	return nullptr;
}
