/*
 * Holds the command line as one text and parses arguments out of such text. SetFromArguments joins
 * the arguments of main() and quotes those that contain blanks or quotes, so that the parsers can
 * tell where each one ends. Value and Param search the whole text, with Step tracking quotes, and
 * accept a match only at the start of an argument. Token and Command instead consume text by
 * advancing the caller's pointer.
 */
#include "Misc/CommandLine.h"

#include "Containers/StringConv.h"

namespace
{
	FString& CommandLineText()
	{
		static FString Text;
		return Text;
	}

	bool IsBlank(TCHAR C) { return C == u' ' || C == u'\t'; }

	// Start of the argument that contains Position.
	bool AtArgumentStart(const TCHAR* Stream, const TCHAR* Position)
	{
		// The order of the tests matters: at the start of the stream there is no earlier character
		// to read.
		return Position == Stream || IsBlank(Position[-1]);
	}

	// Inside quotes, \" is a quote and \\ a backslash; the arguments of main() are quoted that way.
	bool IsEscape(const TCHAR* P, bool Quoted) { return Quoted && P[0] == u'\\' && (P[1] == u'"' || P[1] == u'\\'); }

	// Reads one argument's text: up to a blank outside quotes, quotes removed, escapes resolved.
	FString ReadValue(const TCHAR*& P)
	{
		// P ends on the blank or terminator after the argument. From "My Map"x y it reads My Mapx;
		// an unclosed quote runs to the end of the text.
		FString Out;
		bool Quoted = false;
		for (; *P; ++P)
		{
			if (IsEscape(P, Quoted)) { Out.AppendChar(*++P); continue; }
			if (*P == u'"') { Quoted = !Quoted; continue; }
			if (!Quoted && IsBlank(*P)) break;
			Out.AppendChar(*P);
		}
		return Out;
	}

	// Advances over one character of a scan, keeping track of quotes.
	void Step(const TCHAR*& P, bool& Quoted)
	{
		// Lands on the escaped character, which the caller's own ++P then passes, so an escaped
		// quote does not toggle Quoted.
		if (IsEscape(P, Quoted)) ++P;
		else if (*P == u'"') Quoted = !Quoted;
	}

	FString Quote(const FString& Text)
	{
		FString Out(TEXT("\""));
		for (int32 I = 0; I < Text.Len(); ++I)
		{
			if (Text[I] == u'"' || Text[I] == u'\\') Out.AppendChar(u'\\');
			Out.AppendChar(Text[I]);
		}
		return Out.AppendChar(u'"');
	}

	bool MatchesAt(const TCHAR* P, const FString& Match)
	{
		// The !P[I] test stops at the terminator when the text is shorter than Match.
		for (int32 I = 0; I < Match.Len(); ++I)
			if (!P[I] || FChar::ToLower(P[I]) != FChar::ToLower(Match[I])) return false;
		return true;
	}
}

void FCommandLine::Set(const TCHAR* NewCommandLine) { CommandLineText() = FString(NewCommandLine); }

void FCommandLine::SetFromArguments(int32 ArgC, const char* const* ArgV)
{
	FString Line;
	for (int32 I = 1; I < ArgC; ++I)
	{
		if (I > 1) Line.AppendChar(u' ');
		const FString Arg = FromUtf8(ArgV[I]);
		int32 Special = INDEX_NONE;
		for (int32 J = 0; J < Arg.Len() && Special == INDEX_NONE; ++J)
			if (IsBlank(Arg[J]) || Arg[J] == u'"') Special = J;
		int32 Equals = INDEX_NONE;
		// Only the value is quoted when the equals sign comes first: -name=My Map becomes
		// -name="My Map", so Value still finds name= outside quotes. In my map=1 the blank comes
		// first, so the whole argument is quoted.
		if (Special == INDEX_NONE)
			Line.Append(Arg);
		else if (Arg.FindChar(u'=', Equals) && Equals < Special)
			Line.Append(Arg.Left(Equals + 1)).Append(Quote(Arg.Mid(Equals + 1)));
		else
			Line.Append(Quote(Arg));
	}
	CommandLineText() = Line;
}

// Points into the stored text, so do not keep it across a later Set or SetFromArguments.
const TCHAR* FCommandLine::Get() { return *CommandLineText(); }

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue)
{
	if (!Stream || !Match) return false;
	const FString Needle(Match);
	bool Quoted = false;
	for (const TCHAR* P = Stream; *P; Step(P, Quoted), ++P)
	{
		if (Quoted || *P == u'"' || !AtArgumentStart(Stream, P)) continue;
		const TCHAR* Start = (*P == u'-' || *P == u'/') ? P + 1 : P;
		if (MatchesAt(Start, Needle))
		{
			// What follows the match is taken as the value, so Match brings its own separator:
			// "basedir=" on -basedir=/x gives /x.
			const TCHAR* ValueStart = Start + Needle.Len();
			OutValue = ReadValue(ValueStart);
			return true;
		}
	}
	return false;
}

bool FParse::Param(const TCHAR* Stream, const TCHAR* ParamName)
{
	if (!Stream || !ParamName) return false;
	const FString Needle(ParamName);
	bool Quoted = false;
	for (const TCHAR* P = Stream; *P; Step(P, Quoted), ++P)
	{
		if (Quoted || !AtArgumentStart(Stream, P) || (*P != u'-' && *P != u'/')) continue;
		if (MatchesAt(P + 1, Needle))
		{
			// Unlike in Value, the name must end here: "log" accepts neither -logfile nor -log=1.
			const TCHAR After = P[1 + Needle.Len()];
			if (After == 0 || IsBlank(After)) return true;
		}
	}
	return false;
}

bool FParse::Token(const TCHAR*& Stream, FString& OutToken)
{
	OutToken.Reset();
	if (!Stream) return false;
	while (IsBlank(*Stream)) ++Stream;
	if (!*Stream) return false;
	// An argument of just two quotes gives an empty token but still returns true, so test the
	// result and not the token.
	OutToken = ReadValue(Stream);
	return true;
}

bool FParse::Command(const TCHAR*& Stream, const TCHAR* Match)
{
	if (!Stream || !Match || !*Match) return false;
	const TCHAR* P = Stream;
	while (IsBlank(*P)) ++P;
	const FString Word(Match);
	if (!MatchesAt(P, Word)) return false;
	P += Word.Len();
	if (*P && !IsBlank(*P)) return false;
	while (IsBlank(*P)) ++P;
	// Stream moves only on a full match, so a caller can try several commands on the same text.
	Stream = P;
	return true;
}
