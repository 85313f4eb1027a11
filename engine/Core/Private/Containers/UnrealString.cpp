/*
 * Compares, searches, cuts, splits and joins strings by single UTF-16 units, so a surrogate pair
 * counts as two positions and a match is as long as the text searched for, even when case is
 * ignored. Split, Replace and ParseIntoArray all rest on Find and on its INDEX_NONE for no match.
 */
#include "Containers/UnrealString.h"

#include <algorithm>

namespace
{
	TCHAR Fold(TCHAR C, ESearchCase::Type SearchCase)
	{
		return SearchCase == ESearchCase::IgnoreCase ? FChar::ToLower(C) : C;
	}

	bool UnitsEqual(const TCHAR* A, const TCHAR* B, size_t Count, ESearchCase::Type SearchCase)
	{
		for (size_t I = 0; I < Count; ++I)
			if (Fold(A[I], SearchCase) != Fold(B[I], SearchCase)) return false;
		return true;
	}
}

int32 FString::Compare(const FString& Other, ESearchCase::Type SearchCase) const
{
	const size_t Common = std::min(Data.size(), Other.Data.size());
	for (size_t I = 0; I < Common; ++I)
	{
		const TCHAR A = Fold(Data[I], SearchCase);
		const TCHAR B = Fold(Other.Data[I], SearchCase);
		// Orders by numeric unit value, not by any language's rules. When one string is the start
		// of the other, the shorter comes first: "ab" against "abc" gives -1.
		if (A != B) return A < B ? -1 : 1;
	}
	if (Data.size() == Other.Data.size()) return 0;
	return Data.size() < Other.Data.size() ? -1 : 1;
}

bool FString::StartsWith(const FString& Prefix, ESearchCase::Type SearchCase) const
{
	// The length test must come first, as UnitsEqual reads Count units without checking. An empty
	// prefix matches.
	return Prefix.Data.size() <= Data.size() && UnitsEqual(Data.data(), Prefix.Data.data(), Prefix.Data.size(), SearchCase);
}

bool FString::EndsWith(const FString& Suffix, ESearchCase::Type SearchCase) const
{
	return Suffix.Data.size() <= Data.size() &&
		UnitsEqual(Data.data() + Data.size() - Suffix.Data.size(), Suffix.Data.data(), Suffix.Data.size(), SearchCase);
}

int32 FString::Find(const FString& Sub, ESearchCase::Type SearchCase, int32 StartIndex) const
{
	if (StartIndex < 0) StartIndex = 0;
	// The sizes are unsigned, so without this test the subtraction below would wrap to a huge
	// value.
	if (Sub.Data.size() > Data.size()) return INDEX_NONE;
	const size_t Last = Data.size() - Sub.Data.size();
	// Last is the final start at which Sub still fits: 7 for 3 units in 10. An empty Sub matches
	// at StartIndex if that is within the length.
	for (size_t I = size_t(StartIndex); I <= Last; ++I)
		if (UnitsEqual(Data.data() + I, Sub.Data.data(), Sub.Data.size(), SearchCase)) return int32(I);
	return INDEX_NONE;
}

bool FString::FindChar(TCHAR Char, int32& OutIndex) const
{
	const size_t Pos = Data.find(Char);
	OutIndex = Pos == std::u16string::npos ? INDEX_NONE : int32(Pos);
	return OutIndex != INDEX_NONE;
}

bool FString::FindLastChar(TCHAR Char, int32& OutIndex) const
{
	const size_t Pos = Data.rfind(Char);
	OutIndex = Pos == std::u16string::npos ? INDEX_NONE : int32(Pos);
	return OutIndex != INDEX_NONE;
}

FString FString::Mid(int32 Start, int32 Count) const
{
	// The part before the start is taken off the count: Mid(-2, 5) returns the first three units.
	if (Start < 0) { Count += Start; Start = 0; }
	if (Count <= 0 || size_t(Start) >= Data.size()) return FString();
	return FString(std::u16string_view(Data).substr(size_t(Start), size_t(Count)));
}

// Cuts at the first match: "a=b=c" at "=" gives "a" and "b=c". Without a match the outputs stay
// untouched; either may be null.
bool FString::Split(const FString& Separator, FString* OutLeft, FString* OutRight, ESearchCase::Type SearchCase) const
{
	const int32 At = Find(Separator, SearchCase);
	if (At == INDEX_NONE) return false;
	if (OutLeft) *OutLeft = Left(At);
	if (OutRight) *OutRight = Mid(At + Separator.Len());
	return true;
}

FString FString::ToUpper() const
{
	FString R(*this);
	for (TCHAR& C : R.Data) C = FChar::ToUpper(C);
	return R;
}

FString FString::ToLower() const
{
	FString R(*this);
	for (TCHAR& C : R.Data) C = FChar::ToLower(C);
	return R;
}

FString FString::TrimStartAndEnd() const
{
	size_t First = 0, End = Data.size();
	while (First < End && FChar::IsWhitespace(Data[First])) ++First;
	while (End > First && FChar::IsWhitespace(Data[End - 1])) --End;
	// For an all-blank string First has reached End, and the result is empty.
	return FString(std::u16string_view(Data).substr(First, End - First));
}

FString FString::Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase) const
{
	const FString Needle(From);
	// An empty needle would match at Pos without moving it on, and the loop would never end.
	if (Needle.IsEmpty()) return *this;
	FString Result;
	int32 Pos = 0;
	// Searching resumes after the match in the source, so inserted text is not searched again:
	// "aaa" with "aa" replaced by "b" gives "ba".
	for (int32 At; (At = Find(Needle, SearchCase, Pos)) != INDEX_NONE; Pos = At + Needle.Len())
	{
		Result.Append(Data.data() + Pos, At - Pos);
		Result.Append(To);
	}
	Result.Append(Data.data() + Pos, Len() - Pos);
	return Result;
}

int32 FString::ParseIntoArray(TArray<FString>& Out, const TCHAR* Delimiter, bool CullEmpty) const
{
	Out.Reset();
	const FString Delim(Delimiter);
	if (Delim.IsEmpty())
	{
		if (!CullEmpty || !IsEmpty()) Out.Add(*this);
		return Out.Num();
	}
	int32 Pos = 0;
	for (;;)
	{
		const int32 At = Find(Delim, ESearchCase::CaseSensitive, Pos);
		const int32 End = At == INDEX_NONE ? Len() : At;
		// "a,,b" gives "a", "", "b", or just "a", "b" with CullEmpty. A trailing delimiter
		// likewise yields a last empty part unless culled.
		if (!CullEmpty || End > Pos) Out.Add(Mid(Pos, End - Pos));
		if (At == INDEX_NONE) break;
		Pos = At + Delim.Len();
	}
	return Out.Num();
}

FString FString::Join(const TArray<FString>& Parts, const TCHAR* Separator)
{
	FString Result;
	for (int32 I = 0; I < Parts.Num(); ++I)
	{
		// Separators go only between parts; empty parts still get theirs.
		if (I) Result.Append(Separator);
		Result.Append(Parts[I]);
	}
	return Result;
}
