#pragma once

#include "Containers/Array.h"
#include "HAL/Platform.h"
#include "Misc/CString.h"
#include "Templates/TypeHash.h"

#include <string>
#include <string_view>

/**
 * The engine's text: UTF-16 code units with a count and a capacity, always zero-terminated in
 * storage so operator* yields a C string. Equality (==) is exact; Equals with
 * ESearchCase::IgnoreCase folds only the ASCII letters A–Z.
 */
class FString
{
public:
	FString() = default;
	FString(const TCHAR* Text) { if (Text) Data.assign(Text); }
	FString(int32 Count, const TCHAR* Text) { if (Text && Count > 0) Data.assign(Text, size_t(Count)); }
	/** Narrow text: one code unit per byte, the byte's value (no decoding). */
	explicit FString(const ANSICHAR* Text) { Append(Text); }
	explicit FString(std::u16string_view Text) : Data(Text) {}
	explicit FString(std::u16string&& Text) : Data(std::move(Text)) {}

	int32 Len() const { return int32(Data.size()); }
	bool IsEmpty() const { return Data.empty(); }
	/** Capacity in code units, not counting the terminator. */
	int32 GetAllocatedSize() const { return int32(Data.capacity()); }

	/** The zero-terminated code units; never null. */
	const TCHAR* operator*() const { return Data.c_str(); }
	TCHAR& operator[](int32 Index) { return Data[size_t(Index)]; }
	const TCHAR& operator[](int32 Index) const { return Data[size_t(Index)]; }
	std::u16string_view View() const { return Data; }
	const std::u16string& Std() const { return Data; }

	/** Appends Count code units of Text; a count of 0 (or less) appends nothing. */
	FString& Append(const TCHAR* Text, int32 Count)
	{
		if (Text && Count > 0) Data.append(Text, size_t(Count));
		return *this;
	}
	FString& Append(const FString& Text) { Data.append(Text.Data); return *this; }
	FString& Append(const TCHAR* Text) { return Append(Text, FCString::Strlen(Text)); }
	/** Narrow text, one unit per byte. */
	FString& Append(const ANSICHAR* Text)
	{
		if (Text)
			for (; *Text; ++Text) Data.push_back(TCHAR(uint8(*Text)));
		return *this;
	}
	FString& AppendChar(TCHAR Char) { Data.push_back(Char); return *this; }
	FString& AppendInt(int64 Value) { return Append(std::to_string(Value).c_str()); }

	FString& operator+=(const FString& Text) { return Append(Text); }
	FString& operator+=(const TCHAR* Text) { return Append(Text); }
	FString& operator+=(TCHAR Char) { return AppendChar(Char); }
	friend FString operator+(FString A, const FString& B) { A.Append(B); return A; }
	friend FString operator+(FString A, const TCHAR* B) { A.Append(B); return A; }
	friend FString operator+(const TCHAR* A, const FString& B) { FString R(A); R.Append(B); return R; }

	/** Empties the text, keeping Slack units of capacity (0 frees the storage). */
	void Empty(int32 Slack = 0)
	{
		Data.clear();
		if (Slack == 0) Data.shrink_to_fit(); else Data.reserve(size_t(Slack));
	}
	void Reset() { Data.clear(); }
	void Reserve(int32 Count) { Data.reserve(size_t(Count)); }

	bool Equals(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const
	{
		return Compare(Other, SearchCase) == 0;
	}
	/** Negative, zero or positive, unit by unit; IgnoreCase folds A–Z only. */
	int32 Compare(const FString& Other, ESearchCase::Type SearchCase = ESearchCase::CaseSensitive) const;
	bool operator==(const FString& Other) const { return Data == Other.Data; }
	bool operator==(const TCHAR* Other) const { return Data == std::u16string_view(Other ? Other : u""); }
	bool operator<(const FString& Other) const { return Data < Other.Data; }

	bool StartsWith(const FString& Prefix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	bool EndsWith(const FString& Suffix, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	/** Index of the first occurrence at or after StartIndex, or INDEX_NONE. */
	int32 Find(const FString& Sub, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase, int32 StartIndex = 0) const;
	bool Contains(const FString& Sub, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const { return Find(Sub, SearchCase) != INDEX_NONE; }
	bool FindChar(TCHAR Char, int32& OutIndex) const;
	bool FindLastChar(TCHAR Char, int32& OutIndex) const;

	FString Mid(int32 Start, int32 Count = INT32_MAX) const;
	FString Left(int32 Count) const { return Mid(0, Count); }
	FString Right(int32 Count) const { return Count >= Len() ? *this : Mid(Len() - Count); }
	FString LeftChop(int32 Count) const { return Mid(0, Len() - Count); }
	FString RightChop(int32 Count) const { return Mid(Count); }
	bool Split(const FString& Separator, FString* OutLeft, FString* OutRight, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;

	/** ASCII-only case mapping. */
	FString ToUpper() const;
	FString ToLower() const;
	FString TrimStartAndEnd() const;
	FString Replace(const TCHAR* From, const TCHAR* To, ESearchCase::Type SearchCase = ESearchCase::IgnoreCase) const;
	/** Splits on Delimiter; with CullEmpty, empty pieces are dropped. Returns the count. */
	int32 ParseIntoArray(TArray<FString>& Out, const TCHAR* Delimiter, bool CullEmpty = true) const;

	static FString FromInt(int64 Value) { FString R; R.AppendInt(Value); return R; }
	static FString Join(const TArray<FString>& Parts, const TCHAR* Separator);

private:
	std::u16string Data;
};

inline uint32 GetTypeHash(const FString& S) { return uint32(std::hash<std::u16string>{}(S.Std())); }

namespace std
{
	template <>
	struct hash<FString>
	{
		size_t operator()(const FString& S) const { return hash<u16string>{}(S.Std()); }
	};
}
