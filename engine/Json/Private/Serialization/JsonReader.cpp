/*
 * Turns JSON text into a tree of objects and values in one forward pass. ReadObject runs a parser
 * whose methods share the cursor P, each leaving it just past what it consumed, and call one
 * another for nested values. Members and elements wait on two stacks shared by all nesting levels
 * until their container closes. A failure records its message and position, then returns false
 * through every caller, and Describe turns it into text.
 */
#include "Serialization/JsonReader.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Serialization/JsonText.h"

#include <charconv>
#include <limits>
#include <string>

namespace
{
	constexpr bool IsJsonWhitespace(TCHAR C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }
	constexpr bool IsDigit(TCHAR C) { return C >= u'0' && C <= u'9'; }

	int32 HexValue(TCHAR C)
	{
		if (C >= u'0' && C <= u'9') return C - u'0';
		if (C >= u'a' && C <= u'f') return C - u'a' + 10;
		if (C >= u'A' && C <= u'F') return C - u'A' + 10;
		return -1;
	}

	/** Recursive descent over the text; the first failure stops everything and is kept. */
	class FJsonParser
	{
	public:
		FJsonParser(const TCHAR* InBegin, const TCHAR* InEnd) : Begin(InBegin), P(InBegin), End(InEnd) {}

		bool ParseDocument(TSharedPtr<FJsonObject>& OutObject)
		{
			SkipWhitespace();
			if (P == End) return Fail("the text holds no JSON value");
			if (*P != u'{') return Fail("the text is not a JSON object");
			++P;
			if (!ParseObjectBody(OutObject)) return false;
			SkipWhitespace();
			if (P != End) return Fail("unexpected text after the object");
			return true;
		}

		FString Describe() const
		{
			int32 Line = 1;
			const TCHAR* LineStart = Begin;
			for (const TCHAR* Q = Begin; Q != ErrorAt; ++Q)
			{
				if (*Q == u'\n')
				{
					++Line;
					LineStart = Q + 1;
				}
			}
			FString Message(ErrorWhat);
			Message += TEXT(" at line ");
			Message.AppendInt(Line);
			Message += TEXT(", column ");
			Message.AppendInt(int64(ErrorAt - LineStart) + 1);
			return Message;
		}

	private:
		bool Fail(const char* What) { return Fail(What, P); }
		// Keeps the pointer What without copying it, so pass a string literal. Callers must return
		// at once on false, or a later failure would overwrite the first.
		bool Fail(const char* What, const TCHAR* At)
		{
			ErrorWhat = What;
			ErrorAt = At;
			return false;
		}

		void SkipWhitespace()
		{
			while (P != End && IsJsonWhitespace(*P)) ++P;
		}

		// The outermost object is level 1. Depth goes down only when a container closes properly;
		// a failure ends the whole parse, so nothing needs unwinding.
		bool Enter()
		{
			return ++Depth <= TJsonReader<>::MaxDepth || Fail("nesting too deep");
		}

		// Skips whitespace before the value but not after it; the caller does that before looking
		// for a separator.
		bool ParseValue(TSharedPtr<FJsonValue>& Out)
		{
			SkipWhitespace();
			if (P == End) return Fail("expected a value");
			switch (*P)
			{
			case u'{':
			{
				++P;
				TSharedPtr<FJsonObject> Object;
				if (!ParseObjectBody(Object)) return false;
				Out = MakeShared<FJsonValueObject>(std::move(Object));
				return true;
			}
			case u'[':
			{
				++P;
				TArray<TSharedPtr<FJsonValue>> Elements;
				if (!ParseArrayBody(Elements)) return false;
				Out = MakeShared<FJsonValueArray>(std::move(Elements));
				return true;
			}
			case u'"':
			{
				FString Text;
				if (!ParseString(Text)) return false;
				Out = MakeShared<FJsonValueString>(std::move(Text));
				return true;
			}
			case u't':
				if (!ParseLiteral(u"true")) return false;
				Out = MakeShared<FJsonValueBoolean>(true);
				return true;
			case u'f':
				if (!ParseLiteral(u"false")) return false;
				Out = MakeShared<FJsonValueBoolean>(false);
				return true;
			case u'n':
				if (!ParseLiteral(u"null")) return false;
				Out = MakeShared<FJsonValueNull>();
				return true;
			default:
				if (*P == u'-' || IsDigit(*P))
				{
					double Number = 0.0;
					if (!ParseNumber(Number)) return false;
					Out = MakeShared<FJsonValueNumber>(Number);
					return true;
				}
				return Fail("expected a value");
			}
		}

		/** After the opening brace. */
		bool ParseObjectBody(TSharedPtr<FJsonObject>& Out)
		{
			if (!Enter()) return false;
			// Members gather on a stack shared by all levels, so each object is sized once.
			const int32 First = PendingMembers.Num();
			SkipWhitespace();
			if (P != End && *P == u'}')
			{
				++P;
			}
			else
			{
				for (;;)
				{
					SkipWhitespace();
					if (P == End || *P != u'"') return Fail("expected a member name in double quotes");
					FString Name;
					if (!ParseString(Name)) return false;
					SkipWhitespace();
					if (P == End || *P != u':') return Fail("expected ':' after the member name");
					++P;
					TSharedPtr<FJsonValue> Value;
					if (!ParseValue(Value)) return false;
					// Added only once its value is parsed, because a nested object uses the same
					// stack and must find its own members on top.
					PendingMembers.Add(FJsonFieldMap::PairType{std::move(Name), std::move(Value)});
					SkipWhitespace();
					// A comma must be followed by another name, so {"a":1,} fails at the brace.
					if (P != End && *P == u',') { ++P; continue; }
					if (P != End && *P == u'}') { ++P; break; }
					return Fail("expected ',' or '}' after a member");
				}
			}
			TSharedPtr<FJsonObject> Object = MakeShared<FJsonObject>();
			Object->Values.Reserve(PendingMembers.Num() - First);
			for (int32 I = First; I < PendingMembers.Num(); ++I)
			{
				// Add replaces a member whose name matches: a later duplicate wins.
				Object->Values.Add(std::move(PendingMembers[I].Key), std::move(PendingMembers[I].Value));
			}
			// Gives the stack back to the enclosing object. In {"a":1,"b":{"c":2}} the inner
			// object starts with First = 1, takes "c" from index 1 and cuts back to 1; "b" is then
			// added behind "a".
			PendingMembers.SetNum(First);
			--Depth;
			Out = std::move(Object);
			return true;
		}

		/** After the opening bracket. */
		bool ParseArrayBody(TArray<TSharedPtr<FJsonValue>>& Out)
		{
			if (!Enter()) return false;
			const int32 First = PendingElements.Num();
			SkipWhitespace();
			if (P != End && *P == u']')
			{
				++P;
			}
			else
			{
				for (;;)
				{
					TSharedPtr<FJsonValue> Element;
					if (!ParseValue(Element)) return false;
					PendingElements.Add(std::move(Element));
					SkipWhitespace();
					// After a comma ParseValue must find an element, so [1,] fails at the bracket.
					if (P != End && *P == u',') { ++P; continue; }
					if (P != End && *P == u']') { ++P; break; }
					return Fail("expected ',' or ']' after an element");
				}
			}
			Out.Reserve(PendingElements.Num() - First);
			for (int32 I = First; I < PendingElements.Num(); ++I) Out.Add(std::move(PendingElements[I]));
			// The moved-from entries above First are dropped, leaving the elements of the
			// enclosing arrays untouched.
			PendingElements.SetNum(First);
			--Depth;
			return true;
		}

		/** At the opening quote. */
		bool ParseString(FString& Out)
		{
			const TCHAR* const Quote = P;
			const TCHAR* Run = ++P;
			// Stops at a quote, a backslash, a control character or End; the code below tells
			// these apart.
			P = JsonText::FindSpecial(P, End);
			if (P != End && *P == u'"')
			{
				// No escapes: the common case, one allocation at most.
				Out = FString(int32(P - Run), Run);
				++P;
				return true;
			}
			FString Result;
			Result.Reserve(int32(P - Run) + 16);
			for (;;)
			{
				// Copies the plain text since the last escape in one piece; Run restarts after
				// each escape.
				Result.Append(Run, int32(P - Run));
				if (P == End) return Fail("a string without its closing quote", Quote);
				if (*P == u'"') break;
				if (*P != u'\\') return Fail("a control character in a string must be escaped");
				// Remembers the backslash so that a bad escape is reported where it begins, not
				// where reading stopped.
				const TCHAR* const Escape = P++;
				if (P == End) return Fail("a string without its closing quote", Quote);
				const TCHAR Letter = *P++;
				// A zero unit means Letter is no short escape, which lets 'u' reach the next
				// branch.
				if (const TCHAR Unit = JsonText::ShortEscapeUnit(Letter))
				{
					Result.AppendChar(Unit);
				}
				else if (Letter == u'u')
				{
					// One UTF-16 unit; a pair written as two escapes lands as its two units.
					int32 Unit16 = 0;
					for (int32 I = 0; I < 4; ++I)
					{
						const int32 Digit = P == End ? -1 : HexValue(*P);
						if (Digit < 0) return Fail("\\u must be followed by four hexadecimal digits", Escape);
						Unit16 = Unit16 * 16 + Digit;
						++P;
					}
					// The digits 0041 accumulate as 0, 0, 4, 65, giving 'A'. Surrogates are not
					// checked for a partner, so a lone one is kept as it is.
					Result.AppendChar(TCHAR(Unit16));
				}
				else
				{
					return Fail("an unknown escape sequence", Escape);
				}
				Run = P;
				P = JsonText::FindSpecial(P, End);
			}
			++P;
			Out = std::move(Result);
			return true;
		}

		/** At the sign or first digit. */
		bool ParseNumber(double& Out)
		{
			const TCHAR* const Start = P;
			const bool bNegative = *P == u'-';
			if (bNegative) ++P;
			if (P == End || !IsDigit(*P)) return Fail("a number needs a digit", Start);
			int64 Magnitude = 0; // decimal exponent of the leading digit, to tell overflow from underflow
			// A leading zero stands alone: in 01 the number ends after the 0, and the caller then
			// fails on the 1.
			if (*P == u'0')
			{
				++P;
			}
			else
			{
				while (P != End && IsDigit(*P)) { ++P; ++Magnitude; }
			}
			if (P != End && *P == u'.')
			{
				++P;
				if (P == End || !IsDigit(*P)) return Fail("a number needs a digit after its point", Start);
				bool bSignificant = Magnitude > 0;
				while (P != End && IsDigit(*P))
				{
					bSignificant = bSignificant || *P != u'0';
					// Zeros before the first significant digit lower the count: 0.001 ends at -2,
					// while 1.5 stays at 1.
					if (!bSignificant) --Magnitude;
					++P;
				}
			}
			if (P != End && (*P == u'e' || *P == u'E'))
			{
				++P;
				const bool bNegativeExponent = P != End && *P == u'-';
				if (P != End && (*P == u'+' || *P == u'-')) ++P;
				if (P == End || !IsDigit(*P)) return Fail("a number needs a digit in its exponent", Start);
				int64 Exponent = 0;
				while (P != End && IsDigit(*P))
				{
					// Stops growing at seven digits, so a very long exponent cannot overflow; the
					// remaining digits are still consumed.
					if (Exponent < 1000000) Exponent = Exponent * 10 + (*P - u'0');
					++P;
				}
				Magnitude += bNegativeExponent ? -Exponent : Exponent;
			}

			const size_t Length = size_t(P - Start);
			char Small[64];
			std::string Large;
			char* Digits = Small;
			if (Length > sizeof(Small))
			{
				Large.resize(Length);
				Digits = Large.data();
			}
			// Narrowing loses nothing, as the scan above let through only digits, signs, a point
			// and an exponent letter. That scan also enforces the JSON grammar, leaving range as
			// the one error to handle below.
			for (size_t I = 0; I < Length; ++I) Digits[I] = char(Start[I]);
			const auto Result = std::from_chars(Digits, Digits + Length, Out);
			// On this error from_chars leaves Out unmodified, so Magnitude decides: 1e400 gives 1
			// + 400 = 401, hence infinity; 1e-400 gives 1 - 400 = -399, hence zero.
			if (Result.ec == std::errc::result_out_of_range)
			{
				// Beyond a double either way: overflow gives infinity, underflow zero, keeping the sign.
				const double Limit = Magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
				Out = bNegative ? -Limit : Limit;
			}
			return true;
		}

		bool ParseLiteral(std::u16string_view Word)
		{
			// The length test comes first so that the comparison never reads past End. What
			// follows the word is left to the caller: truex fails there on the x.
			if (size_t(End - P) < Word.size() || std::u16string_view(P, Word.size()) != Word)
			{
				return Fail("expected a value");
			}
			P += Word.size();
			return true;
		}

		const TCHAR* const Begin;
		const TCHAR* P;
		const TCHAR* const End;
		int32 Depth = 0;
		TArray<FJsonFieldMap::PairType> PendingMembers;
		TArray<TSharedPtr<FJsonValue>> PendingElements;
		const char* ErrorWhat = "";
		const TCHAR* ErrorAt = nullptr;
	};
}

template <>
bool TJsonReader<TCHAR>::ReadObject(TSharedPtr<FJsonObject>& OutObject)
{
	// The parser holds bare pointers into Text, so Text must stay unchanged until Describe is
	// done.
	const TCHAR* const Begin = *Text;
	FJsonParser Parser(Begin, Begin + Text.Len());
	TSharedPtr<FJsonObject> Object;
	if (!Parser.ParseDocument(Object))
	{
		ErrorMessage = Parser.Describe();
		return false;
	}
	ErrorMessage.Reset();
	// Assigned only on success; after a failure the caller's OutObject is as it was.
	OutObject = std::move(Object);
	return true;
}
