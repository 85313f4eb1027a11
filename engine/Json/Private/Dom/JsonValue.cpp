#include "Dom/JsonValue.h"

#include "Dom/JsonObject.h"

#include <charconv>

namespace
{
	/** Fixed notation, six decimals, then trailing zeros and a bare point dropped; "-0" is "0". */
	FString NumberToText(double Value)
	{
		// The widest fixed form of a double: 309 integer digits, sign, point, six decimals.
		char Buffer[330];
		const auto [End, Error] = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::fixed, 6);
		(void)Error; // cannot fail: the buffer holds every double
		const char* Last = End;
		const char* Point = nullptr;
		for (const char* P = Buffer; P != End; ++P)
		{
			if (*P == '.') { Point = P; break; }
		}
		if (Point)
		{
			while (Last[-1] == '0') --Last;
			if (Last - 1 == Point) --Last;
		}
		const char* First = Buffer;
		// A negative value that rounds to nothing (-0, -0.0000001) is written as plain 0.
		if (Last - First == 2 && First[0] == '-' && First[1] == '0') ++First;
		FString Text;
		Text.Reserve(int32(Last - First));
		for (const char* P = First; P != Last; ++P) Text.AppendChar(TCHAR(*P));
		return Text;
	}

	const TArray<TSharedPtr<FJsonValue>> EmptyElements;
}

FString FJsonValue::AsString() const
{
	FString Result;
	TryGetString(Result);
	return Result;
}

double FJsonValue::AsNumber() const
{
	double Result = 0.0;
	TryGetNumber(Result);
	return Result;
}

bool FJsonValue::AsBool() const
{
	bool Result = false;
	TryGetBool(Result);
	return Result;
}

const TArray<TSharedPtr<FJsonValue>>& FJsonValue::AsArray() const
{
	const TArray<TSharedPtr<FJsonValue>>* Elements = &EmptyElements;
	TryGetArray(Elements);
	return *Elements;
}

TSharedPtr<FJsonObject> FJsonValue::AsObject() const
{
	const TSharedPtr<FJsonObject>* Object = nullptr;
	return TryGetObject(Object) ? *Object : TSharedPtr<FJsonObject>();
}

bool FJsonValueNumber::TryGetString(FString& OutString) const
{
	OutString = NumberToText(Value);
	return true;
}

bool FJsonValueBoolean::TryGetString(FString& OutString) const
{
	OutString = Value ? FString(TEXT("true")) : FString(TEXT("false"));
	return true;
}
