/*
 * A recursive-descent parser that turns UTF-8 text into a tree of shared nodes. ParseValue picks a
 * routine by the first character, and the object and array routines call it again one level
 * deeper. All of them move the one cursor Pos and put the first problem in Error; null or false
 * then unwinds the calls back to ParseDocument, which builds the message. Neither Pos nor Error is
 * ever reset, so a parser serves one text only.
 */
#include "JsonLite.h"

#include "Containers/StringConv.h"

#include <cctype>
#include <string>

namespace
{
	// Bounds the recursion, and so the stack used. The outermost value has depth 0 and depth 64 is
	// still accepted: 65 nested arrays parse if the innermost is empty, but a value inside the
	// 65th fails.
	constexpr int32 MaxDepth = 64;

	class FParser
	{
	public:
		explicit FParser(std::string_view InText) : Text(InText) {}

		std::shared_ptr<FJsonLiteValue> ParseDocument(FString& OutError)
		{
			auto Value = ParseValue(0);
			SkipBlanks();
			if (Value && Pos != Text.size()) Fail("unexpected text after the value");
			if (!Error.empty())
			{
				OutError = FromUtf8("line " + std::to_string(Line()) + ": " + Error);
				return nullptr;
			}
			return Value;
		}

	private:
		// A view, not a copy: the characters must outlive the parser.
		std::string_view Text;
		size_t Pos = 0;
		std::string Error;

		int Line() const
		{
			int N = 1;
			for (size_t I = 0; I < Pos && I < Text.size(); ++I) N += Text[I] == '\n';
			return N;
		}
		// Keeps the first reason, so an outer routine cannot replace the cause found deeper down.
		// The null result lets callers fail in one return statement.
		std::shared_ptr<FJsonLiteValue> Fail(const char* Why)
		{
			if (Error.empty()) Error = Why;
			return nullptr;
		}
		void SkipBlanks()
		{
			while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\r' || Text[Pos] == '\n')) ++Pos;
		}
		// Blanks are skipped even when C is not found, so Pos can move on a false result.
		bool Take(char C)
		{
			SkipBlanks();
			if (Pos < Text.size() && Text[Pos] == C) { ++Pos; return true; }
			return false;
		}
		bool TakeWord(std::string_view Word)
		{
			// Near the end substr gives a shorter piece, which just does not match. What follows
			// the word is left to the caller: "truex" takes "true", then fails as text after the
			// value.
			if (Text.substr(Pos, Word.size()) != Word) return false;
			Pos += Word.size();
			return true;
		}

		std::shared_ptr<FJsonLiteValue> ParseValue(int32 Depth)
		{
			if (Depth > MaxDepth) return Fail("nested too deeply");
			SkipBlanks();
			if (Pos >= Text.size()) return Fail("a value is missing");
			auto Value = std::make_shared<FJsonLiteValue>();
			const char C = Text[Pos];
			if (C == '{') return ParseObject(Value, Depth);
			if (C == '[') return ParseArray(Value, Depth);
			if (C == '"')
			{
				Value->Kind = FJsonLiteValue::EKind::String;
				return ParseString(Value->Text) ? Value : nullptr;
			}
			if (TakeWord("true")) { Value->Kind = FJsonLiteValue::EKind::Bool; Value->Bool = true; return Value; }
			if (TakeWord("false")) { Value->Kind = FJsonLiteValue::EKind::Bool; return Value; }
			// A new node already has kind Null and Bool false, so null sets nothing and "false"
			// above sets only the kind.
			if (TakeWord("null")) return Value;
			const size_t Start = Pos;
			// The run is kept as text without conversion, so -1.50e3 loses nothing. The uint8 cast
			// matters because isdigit is undefined for negative char values.
			while (Pos < Text.size() && (std::isdigit(uint8(Text[Pos])) || Text[Pos] == '-' || Text[Pos] == '+' || Text[Pos] == '.' ||
										   Text[Pos] == 'e' || Text[Pos] == 'E'))
				++Pos;
			if (Pos == Start) return Fail("unexpected character");
			Value->Kind = FJsonLiteValue::EKind::Number;
			Value->Text = FromUtf8(Text.substr(Start, Pos - Start));
			return Value;
		}

		std::shared_ptr<FJsonLiteValue> ParseObject(std::shared_ptr<FJsonLiteValue> Value, int32 Depth)
		{
			Value->Kind = FJsonLiteValue::EKind::Object;
			// ParseValue only looked at the brace, so it is stepped over here.
			++Pos;
			if (Take('}')) return Value;
			do
			{
				SkipBlanks();
				FString Name;
				// A name is required after each comma too, so {"a":1,} fails here.
				if (Pos >= Text.size() || Text[Pos] != '"') return Fail("a member name is missing");
				if (!ParseString(Name)) return nullptr;
				if (!Take(':')) return Fail("':' is missing after a member name");
				auto Member = ParseValue(Depth + 1);
				if (!Member) return nullptr;
				// Name and value are added together, and only once the value has parsed. Find
				// relies on this: Items[I] belongs to MemberNames[I].
				Value->MemberNames.Add(Name);
				Value->Items.Add(Member);
			} while (Take(','));
			if (!Take('}')) return Fail("'}' or ',' is missing in an object");
			return Value;
		}

		std::shared_ptr<FJsonLiteValue> ParseArray(std::shared_ptr<FJsonLiteValue> Value, int32 Depth)
		{
			Value->Kind = FJsonLiteValue::EKind::Array;
			++Pos;
			if (Take(']')) return Value;
			do
			{
				auto Item = ParseValue(Depth + 1);
				if (!Item) return nullptr;
				Value->Items.Add(Item);
			} while (Take(','));
			if (!Take(']')) return Fail("']' or ',' is missing in an array");
			return Value;
		}

		// Expects Pos on the opening quote and leaves it just after the closing one. Out is
		// appended to, not cleared.
		bool ParseString(FString& Out)
		{
			++Pos;
			// Collects raw bytes so that a multi-byte UTF-8 character is converted whole.
			std::string Bytes;
			while (Pos < Text.size() && Text[Pos] != '"')
			{
				char C = Text[Pos++];
				if (uint8(C) < 0x20) { Fail("a control character in a string"); return false; }
				if (C != '\\') { Bytes.push_back(C); continue; }
				// A backslash as the last character leaves the loop, and the check after it
				// reports the unclosed string.
				if (Pos >= Text.size()) break;
				C = Text[Pos++];
				switch (C)
				{
				case '"': case '\\': case '/': Bytes.push_back(C); break;
				case 'b': Bytes.push_back('\b'); break;
				case 'f': Bytes.push_back('\f'); break;
				case 'n': Bytes.push_back('\n'); break;
				case 'r': Bytes.push_back('\r'); break;
				case 't': Bytes.push_back('\t'); break;
				case 'u':
				{
					if (Pos + 4 > Text.size()) { Fail("a short \\u escape"); return false; }
					const std::string Hex(Text.substr(Pos, 4));
					// Checked first because stoi would accept a sign or leading blanks, stop at a
					// bad digit, or throw when there is none.
					if (Hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) { Fail("a bad \\u escape"); return false; }
					Pos += 4;
					// Kept as UTF-16 so surrogate pairs survive; appended after the bytes so far.
					Out.Append(FromUtf8(Bytes));
					Bytes.clear();
					Out.AppendChar(TCHAR(std::stoi(Hex, nullptr, 16)));
					break;
				}
				default: Fail("an unknown escape in a string"); return false;
				}
			}
			if (Pos >= Text.size()) { Fail("a string is not closed"); return false; }
			++Pos;
			Out.Append(FromUtf8(Bytes));
			return true;
		}
	};
}

const FJsonLiteValue* FJsonLiteValue::Find(const TCHAR* Name) const
{
	if (Kind != EKind::Object) return nullptr;
	const int32 Index = MemberNames.Find(FString(Name));
	return Index == INDEX_NONE ? nullptr : Items[Index].get();
}

std::shared_ptr<FJsonLiteValue> ParseJsonLite(std::string_view Utf8, FString& OutError)
{
	return FParser(Utf8).ParseDocument(OutError);
}
