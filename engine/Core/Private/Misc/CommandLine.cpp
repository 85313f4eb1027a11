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
		return Position == Stream || IsBlank(Position[-1]);
	}

	// Reads a value that may be quoted; stops at a blank outside quotes.
	FString ReadValue(const TCHAR* P)
	{
		FString Out;
		bool Quoted = false;
		for (; *P; ++P)
		{
			if (*P == u'"') { Quoted = !Quoted; continue; }
			if (!Quoted && IsBlank(*P)) break;
			Out.AppendChar(*P);
		}
		return Out;
	}

	bool MatchesAt(const TCHAR* P, const FString& Match)
	{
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
		int32 Blank = INDEX_NONE;
		for (int32 J = 0; J < Arg.Len() && Blank == INDEX_NONE; ++J)
			if (IsBlank(Arg[J])) Blank = J;
		int32 Equals = INDEX_NONE;
		if (Blank == INDEX_NONE || Arg.Contains(FString(TEXT("\""))))
		{
			Line.Append(Arg);
		}
		else if (Arg.FindChar(u'=', Equals) && Equals < Blank)
		{
			Line.Append(Arg.Left(Equals + 1)).AppendChar(u'"').Append(Arg.Mid(Equals + 1)).AppendChar(u'"');
		}
		else
		{
			Line.AppendChar(u'"').Append(Arg).AppendChar(u'"');
		}
	}
	CommandLineText() = Line;
}

const TCHAR* FCommandLine::Get() { return *CommandLineText(); }

bool FParse::Value(const TCHAR* Stream, const TCHAR* Match, FString& OutValue)
{
	if (!Stream || !Match) return false;
	const FString Needle(Match);
	bool Quoted = false;
	for (const TCHAR* P = Stream; *P; ++P)
	{
		if (*P == u'"') Quoted = !Quoted;
		if (Quoted || !AtArgumentStart(Stream, P)) continue;
		const TCHAR* Start = (*P == u'-' || *P == u'/') ? P + 1 : P;
		if (MatchesAt(Start, Needle))
		{
			OutValue = ReadValue(Start + Needle.Len());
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
	for (const TCHAR* P = Stream; *P; ++P)
	{
		if (*P == u'"') Quoted = !Quoted;
		if (Quoted || !AtArgumentStart(Stream, P) || (*P != u'-' && *P != u'/')) continue;
		if (MatchesAt(P + 1, Needle))
		{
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
	bool Quoted = false;
	for (; *Stream; ++Stream)
	{
		if (*Stream == u'"') { Quoted = !Quoted; continue; }
		if (!Quoted && IsBlank(*Stream)) break;
		OutToken.AppendChar(*Stream);
	}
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
	Stream = P;
	return true;
}
