// The converter on the plug-in's three records: the request body the plug-in sends and the records
// it fills from the API server's answers.
#include "PythonServerRequestData.h"
#include "PythonServerResponseData.h"
#include "PythonServerUriResponseData.h"

#include "Containers/StringConv.h"
#include "JsonUtilities.h"

#include <gtest/gtest.h>

namespace
{
	std::string Utf8(const FString& Text) { return ToUtf8(Text); }

	// Uses the overload that fills an object supplied by the caller, with both flag masks zero,
	// and then prints it with tabs and CR LF line breaks.
	std::string Body(const FPythonServerRequestData& Request)
	{
		const TSharedRef<FJsonObject> Object = MakeShared<FJsonObject>();
		EXPECT_TRUE(FJsonObjectConverter::UStructToJsonObject(FPythonServerRequestData::StaticStruct(), &Request, Object, 0, 0));
		FString Text;
		const TSharedRef<TJsonWriter<>> Writer = TJsonWriterFactory<>::Create(&Text, 0);
		FJsonSerializer::Serialize(Object, Writer);
		Writer->Close();
		return Utf8(Text);
	}
}

TEST(PluginRecordsTest, RequestBodyHasTheNineMembersAsStrings)
{
	// Clears the address and the verb so that the exact text does not depend on their defaults.
	FPythonServerRequestData Empty;
	Empty.pythonServerAddress.Reset();
	Empty.requestVerb.Reset();
	EXPECT_EQ(Body(Empty),
		"{\r\n\t\"walletAddress\": \"\",\r\n\t\"contractAddress\": \"\",\r\n\t\"tokenId\": \"\",\r\n\t\"contractMethodName\": \"\","
		"\r\n\t\"trueOrFalse\": \"\",\r\n\t\"fillerArgument\": \"\",\r\n\t\"pythonServerAddress\": \"\","
		"\r\n\t\"operationType\": \"\",\r\n\t\"requestVerb\": \"\"\r\n}");
	EXPECT_EQ(Body(Empty).size(), 214u);

	const FPythonServerRequestData Default;
	// The length is taken from the record's own default address, so a different address needs no
	// change here. The fixed part leaves 4 bytes for default text elsewhere in the record.
	EXPECT_EQ(Body(Default).size(), 218u + size_t(Default.pythonServerAddress.Len()));

	FPythonServerRequestData Odd;
	Odd.tokenId = TEXT("7");
	Odd.trueOrFalse = TEXT("true");
	// Searching on into the next member's name checks the separator and the order along with the
	// quotes around 7.
	EXPECT_NE(Body(Odd).find("\"tokenId\": \"7\",\r\n\t\"contractMethodName\""), std::string::npos);
	EXPECT_NE(Body(Odd).find("\"trueOrFalse\": \"true\""), std::string::npos);
}

TEST(PluginRecordsTest, AnswerRecordFillsByNameWhateverTheCase)
{
	TSharedPtr<FJsonObject> Answer;
	// Parsing and filling are separate steps here, which leaves the parsed object at hand for
	// direct lookups. The names mix cases on purpose, and "extra" matches no member of the record.
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(FromUtf8(
		R"({"walletAddress":"0xw","ContractAddress":"0xc","data":{"nested":"x"},"contractMethodName":"tokenURI","OperationType":"uri","extra":"ignored"})")), Answer));
	FPythonServerResponseData Data;
	FJsonObjectConverter::JsonObjectToUStruct(Answer.ToSharedRef(), FPythonServerResponseData::StaticStruct(), &Data, 0, 0);
	EXPECT_EQ(Utf8(Data.walletAddress), "0xw");
	EXPECT_EQ(Utf8(Data.contractAddress), "0xc");
	// The answer carries an object under "data"; a text member cannot hold one, so it ends up
	// empty and not as JSON source.
	EXPECT_EQ(Utf8(Data.data), "");
	EXPECT_EQ(Utf8(Data.contractMethodName), "tokenURI");
	EXPECT_EQ(Utf8(Data.operationType), "uri");
	// Filling the record does not consume the object: its fields can still be read afterwards.
	EXPECT_EQ(Utf8(Answer->GetStringField(TEXT("OperationType"))), "uri");
}

TEST(PluginRecordsTest, TokenRecordTakesEveryValueAsText)
{
	// The record holds text even for values that arrive as numbers, booleans or arrays, so each is
	// converted: 7 to "7", 2.50 to "2.5", true to "true". "breed" reaches Breed because the case
	// of a name is ignored.
	FPythonServerUriResponseData Token;
	EXPECT_TRUE(FJsonObjectConverter::JsonObjectStringToUStruct(FromUtf8(R"({
		"name": "Horse #7", "description": "fast", "external_url": "https://example.org/7",
		"image": "ipfs://x/7.png", "breed": "Arabian", "Color": "Bay", "Speed": 7, "Endurance": 2.50,
		"Luck": null, "RawTraits": ["calm", "quick"], "isOrigin": true, "updatestatus": []
	})"), &Token, 0, 0));
	EXPECT_EQ(Utf8(Token.name), "Horse #7");
	EXPECT_EQ(Utf8(Token.Breed), "Arabian");
	EXPECT_EQ(Utf8(Token.Speed), "7");
	EXPECT_EQ(Utf8(Token.Endurance), "2.5");
	// Null leaves the member as it was, here its empty default; the empty array given for
	// updatestatus has the same effect.
	EXPECT_EQ(Utf8(Token.Luck), "");
	// Just the first element of the array reaches the record; "quick" is dropped.
	EXPECT_EQ(Utf8(Token.RawTraits), "calm");
	EXPECT_EQ(Utf8(Token.isOrigin), "true");
	EXPECT_EQ(Utf8(Token.updatestatus), "");

	FPythonServerUriResponseData Untouched;
	// A non-empty start value, since an empty name after the failed parse could not show whether
	// the record had been touched.
	Untouched.name = TEXT("kept");
	EXPECT_FALSE(FJsonObjectConverter::JsonObjectStringToUStruct(FromUtf8("not json"), &Untouched, 0, 0));
	EXPECT_EQ(Utf8(Untouched.name), "kept");
}
