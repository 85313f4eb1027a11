#include "HttpWireRequest.h"

#include "Containers/StringConv.h"
#include "HttpRequest.h"

#include <cmath>
#include <cstdint>

namespace
{
	// RFC 9110 token characters: what a verb and a header name may hold.
	bool IsTokenChar(TCHAR C)
	{
		if ((C >= u'a' && C <= u'z') || (C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9')) return true;
		for (const TCHAR* P = TEXT("!#$%&'*+-.^_`|~"); *P; ++P)
			if (C == *P) return true;
		return false;
	}

	bool IsToken(const FString& Text)
	{
		if (Text.IsEmpty()) return false;
		for (const TCHAR C : Text.View())
			if (!IsTokenChar(C)) return false;
		return true;
	}

	// Names are tokens; units above U+007F are let through and go out as UTF-8.
	bool IsSendableHeaderName(const FString& Name)
	{
		if (Name.IsEmpty()) return false;
		for (const TCHAR C : Name.View())
			if (C < 0x80 && !IsTokenChar(C)) return false;
		return true;
	}

	// CR, LF and NUL would end the header line early and let the value write lines of its own.
	bool IsSendableHeaderValue(const FString& Value)
	{
		for (const TCHAR C : Value.View())
			if (C == u'\r' || C == u'\n' || C == u'\0') return false;
		return true;
	}

	// Bytes that libcurl refuses in a URL (and NUL, which would cut it short).
	bool HasUnsendableUrlByte(const std::string& Url)
	{
		for (const char C : Url)
			if (uint8_t(C) <= 0x20 || uint8_t(C) == 0x7F) return true;
		return false;
	}

	// A time-out that is not positive would mean "never" to the transfer, so the default stands in.
	long ToTimeoutMs(float Seconds, float DefaultSeconds)
	{
		const double Chosen = Seconds > 0.0f ? double(Seconds) : double(DefaultSeconds);
		return long(std::fmin(std::ceil(Chosen * 1000.0), double(INT32_MAX)));
	}

	bool IsAllowedHost(const FHttpSettings& Settings, const std::string& Host)
	{
		if (Settings.AllowedHosts.IsEmpty()) return true;
		// An IPv6 address is read with its brackets; the setting may name it either way.
		std::string Bare = Host;
		if (Bare.size() >= 2 && Bare.front() == '[' && Bare.back() == ']') Bare = Bare.substr(1, Bare.size() - 2);
		const FString HostText = FromUtf8(Host);
		const FString BareText = FromUtf8(Bare);
		for (const FString& Allowed : Settings.AllowedHosts)
			if (Allowed.Equals(HostText, ESearchCase::IgnoreCase) || Allowed.Equals(BareText, ESearchCase::IgnoreCase)) return true;
		return false;
	}
}

FString MakeWireRequest(const FHttpRequest& Request, const FHttpSettings& Settings, const IHttpTransport& Transport, FHttpWireRequest& Out)
{
	if (!Settings.bEnabled) return TEXT("HTTP is switched off");

	const FString& URL = Request.GetURL();
	if (URL.IsEmpty()) return TEXT("the URL is empty");
	Out.Url = StringConv::ToAnsi(URL.View());
	if (HasUnsendableUrlByte(Out.Url)) return TEXT("the URL holds a space or a control character");
	FHttpUrlParts Parts;
	if (!Transport.ParseUrl(Out.Url, Parts)) return TEXT("the URL cannot be read");
	if (Parts.Scheme != "http" && Parts.Scheme != "https") return TEXT("the URL's scheme is not http or https");
	if (!IsAllowedHost(Settings, Parts.Host)) return TEXT("the URL's host is not among the allowed hosts");

	const FString Verb = Request.GetVerb().IsEmpty() ? FString(TEXT("GET")) : Request.GetVerb().ToUpper();
	if (!IsToken(Verb)) return TEXT("the verb holds a character that cannot be sent");
	Out.Verb = StringConv::ToUtf8(Verb.View());

	Out.Headers.clear();
	for (const TPair<FString, FString>& Header : Request.GetHeaders())
	{
		if (!IsSendableHeaderName(Header.Key)) return TEXT("a header name is empty or holds a character that cannot be sent");
		if (!IsSendableHeaderValue(Header.Value)) return TEXT("a header value holds a line break or a zero character");
		Out.Headers.emplace_back(StringConv::ToUtf8(Header.Key.View()), StringConv::ToUtf8(Header.Value.View()));
	}

	Out.bSendBody = Out.Verb != "GET" && Out.Verb != "HEAD";
	const TArray<uint8>& Content = Request.GetContent();
	Out.Body = Out.bSendBody ? std::string(reinterpret_cast<const char*>(Content.GetData()), size_t(Content.Num())) : std::string();

	const FHttpSettings Defaults;
	Out.ConnectionTimeoutMs = ToTimeoutMs(Settings.ConnectionTimeout, Defaults.ConnectionTimeout);
	Out.TotalTimeoutMs = ToTimeoutMs(Settings.TotalTimeout, Defaults.TotalTimeout);
	return FString();
}
