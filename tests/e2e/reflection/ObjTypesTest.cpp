// The staged executable prints the plug-in's reflected types: names, members, parameters, flags.
#include "ChildProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace
{
	using nlohmann::json;

	const std::string Executable = std::string(ZANTREL_STAGE_DIR) + "/Zantrel/Binaries/Linux/Zantrel";
	// JSON arrays compare element by element, so these lists hold the flags in the order in which
	// the game prints them.
	const json RecordMemberFlags = {"CPF_Edit", "CPF_BlueprintVisible", "CPF_DisableEditOnInstance", "CPF_NativeAccessSpecifierPublic"};
	// Two strings in braces become a JSON array here; an object would need pairs.
	const json ValueParmFlags = {"CPF_Parm", "CPF_NativeAccessSpecifierPublic"};

	/** The JSON lines that `obj types Package` prints, parsed. */
	std::vector<json> ObjTypes(const std::string& Package, std::string* OutOther = nullptr)
	{
		const FChildProcess::FResult R = FChildProcess::Run(Executable, {"-ExecCmds=obj types " + Package + "; quit"}, "/");
		EXPECT_TRUE(R.bExited);
		EXPECT_EQ(R.ExitCode, 0) << R.Err;
		std::vector<json> Types;
		std::istringstream Lines(R.Out);
		for (std::string Line; std::getline(Lines, Line);)
		{
			// A type is printed as one object on one line, recognised by '{' in the first column.
			// Text that starts so but does not parse throws and fails the test.
			if (!Line.empty() && Line[0] == '{')
				Types.push_back(json::parse(Line));
			else if (OutOther)
				*OutOther += Line + "\n";
		}
		return Types;
	}

	// Keeps the order of the list, so a comparison also checks the order of declaration. An entry
	// without a name throws.
	std::vector<std::string> Names(const json& List)
	{
		std::vector<std::string> Out;
		for (const json& Item : List) Out.push_back(Item.at("name"));
		return Out;
	}

#ifdef ZANTREL_HAS_FUNCTION_LIBRARY
	// Turns the build setting into a value, so the checks for the library are compiled in both
	// kinds of build.
	constexpr bool bHasFunctionLibrary = true;
#else
	constexpr bool bHasFunctionLibrary = false;
#endif

	TEST(ObjTypesTest, PluginPackageShowsExactlyItsTypesWithTheirShape)
	{
		// Not const, because the library's entry is removed further down.
		std::vector<json> Types = ObjTypes("/Script/ViziDerOred");
		std::vector<std::string> Kinds;
		for (const json& T : Types) Kinds.push_back(T.at("kind").get<std::string>() + " " + T.at("name").get<std::string>());
		std::vector<std::string> Expected = {"class AvaxManager", "struct PythonServerRequestData", "struct PythonServerResponseData",
			"struct PythonServerUriResponseData", "delegate PythonServerResponseReceivedDelegate__DelegateSignature"};
		// The library comes second, right after the other class and before the structs.
		if (bHasFunctionLibrary) Expected.insert(Expected.begin() + 1, "class ViziDerOredFunctionLibrary");
		// Fatal, because everything below picks types by position. Comparing the whole list also
		// catches an extra type.
		ASSERT_EQ(Kinds, Expected);
		if (bHasFunctionLibrary)
		{
			const json& Library = Types[1];
			EXPECT_EQ(Library.at("super"), "/Script/Engine.BlueprintFunctionLibrary");
			EXPECT_EQ(Library.at("within"), "/Script/CoreUObject.Object");
			EXPECT_EQ(Library.at("config"), "Engine");
			EXPECT_TRUE(Library.at("properties").empty());
			ASSERT_EQ(Library.at("functions").size(), 1u);
			const json& Start = Library.at("functions")[0];
			EXPECT_EQ(Start.at("name"), "StartPythonApiServer");
			EXPECT_EQ(Start.at("flags"), json({"FUNC_Final", "FUNC_Native", "FUNC_Static", "FUNC_Public", "FUNC_BlueprintCallable"}));
			ASSERT_EQ(Start.at("params").size(), 1u);
			EXPECT_EQ(Start.at("params")[0].at("name"), "ReturnValue");
			EXPECT_EQ(Start.at("params")[0].at("type"), "bool");
			// The return value is listed as a parameter and is told apart by its flags.
			EXPECT_EQ(Start.at("params")[0].at("flags"), json({"CPF_Parm", "CPF_OutParm", "CPF_ReturnParm"}));
			// With the entry gone the positions are the same in both builds: 0 is the manager, 1
			// to 3 are the records and 4 is the delegate signature. Library and Start refer into
			// the vector, so they must not be used after this.
			Types.erase(Types.begin() + 1);
		}

		const json& Manager = Types[0];
		EXPECT_EQ(Manager.at("path"), "/Script/ViziDerOred.AvaxManager");
		EXPECT_EQ(Manager.at("super"), "/Script/Engine.ActorComponent");
		EXPECT_EQ(Manager.at("config"), "Engine");
		EXPECT_EQ(Manager.at("flags"), json({"CLASS_Native", "CLASS_RequiredAPI", "CLASS_DefaultToInstanced", "CLASS_HasInstancedReference", "CLASS_Constructed"}));
		// Exactly one property, so a member newly exposed to reflection fails here.
		ASSERT_EQ(Manager.at("properties").size(), 1u);
		const json& Event = Manager.at("properties")[0];
		EXPECT_EQ(Event.at("name"), "OnPythonServerResponseReceivedEvent");
		EXPECT_EQ(Event.at("property"), "MulticastInlineDelegateProperty");
		EXPECT_EQ(Event.at("type"), "FPythonServerResponseReceivedDelegate");
		EXPECT_EQ(Event.at("flags"), json({"CPF_InstancedReference", "CPF_BlueprintAssignable", "CPF_NativeAccessSpecifierPublic"}));
		EXPECT_EQ(Event.at("signature"), "/Script/ViziDerOred.PythonServerResponseReceivedDelegate__DelegateSignature");

		const json& Functions = Manager.at("functions");
		ASSERT_EQ(Functions.size(), 2u);
		EXPECT_EQ(Functions[0].at("name"), "GetAvaxBlockchainData");
		EXPECT_EQ(Functions[0].at("flags"), json({"FUNC_Final", "FUNC_Native", "FUNC_Public", "FUNC_BlueprintCallable"}));
		EXPECT_EQ(Functions[1].at("name"), "ServerGetAvaxBlockchainData");
		// These flags make it a reliable call that runs on the server after a validation step,
		// while the function before it has no network flags and runs where it is called.
		EXPECT_EQ(Functions[1].at("flags"), json({"FUNC_Net", "FUNC_NetReliable", "FUNC_Native", "FUNC_Event", "FUNC_Public", "FUNC_NetServer", "FUNC_NetValidate"}));
		// Both functions take the same record by value, so the call can be passed on with its
		// argument unchanged.
		for (const json& Function : Functions)
		{
			SCOPED_TRACE(Function.at("name").get<std::string>());
			ASSERT_EQ(Function.at("params").size(), 1u);
			const json& Param = Function.at("params")[0];
			EXPECT_EQ(Param.at("name"), "pythonServerRequestData");
			EXPECT_EQ(Param.at("type"), "FPythonServerRequestData");
			EXPECT_EQ(Param.at("flags"), ValueParmFlags);
		}

		// Index is a position in Types after the library has been removed; Members are in declared
		// order.
		struct Case { size_t Index; std::vector<std::string> Members; };
		const Case Records[] = {
			{1, {"walletAddress", "contractAddress", "tokenId", "contractMethodName", "trueOrFalse", "fillerArgument", "pythonServerAddress", "operationType", "requestVerb"}},
			{2, {"walletAddress", "contractAddress", "data", "contractMethodName", "operationType"}},
			{3, {"name", "description", "external_url", "image", "Breed", "Color", "Speed", "Endurance", "Luck", "RawTraits", "isOrigin", "updatestatus"}},
		};
		// Counts the members really visited: 9 + 5 + 12 = 26 for the three records.
		size_t MembersSeen = 0;
		for (const Case& C : Records)
		{
			const json& Record = Types[C.Index];
			SCOPED_TRACE(Record.at("name").get<std::string>());
			EXPECT_EQ(Record.at("flags"), json({"STRUCT_Native", "STRUCT_RequiredAPI"}));
			EXPECT_EQ(Record.at("super"), "");
			EXPECT_EQ(Names(Record.at("members")), C.Members);
			for (const json& Member : Record.at("members"))
			{
				EXPECT_EQ(Member.at("type"), "FString");
				EXPECT_EQ(Member.at("flags"), RecordMemberFlags);
				++MembersSeen;
			}
			const json& Ops = Record.at("ops");
			EXPECT_EQ(Ops.at("Destructor"), true);
			EXPECT_EQ(Ops.at("Copy"), true);
			// Destructor and Copy are the only operations allowed to be true. Looping over
			// whatever is printed makes an operation added later fail until it is considered here.
			for (const auto& [Name, Value] : Ops.items())
			{
				if (Name != "Destructor" && Name != "Copy") { EXPECT_EQ(Value, false) << Name; }
			}
		}
		EXPECT_EQ(MembersSeen, 26u);

		const json& Signature = Types[4];
		EXPECT_EQ(Signature.at("flags"), json({"FUNC_MulticastDelegate", "FUNC_Public", "FUNC_Delegate"}));
		EXPECT_EQ(Names(Signature.at("params")), (std::vector<std::string>{"Result", "data", "uriData"}));
		// Collected in order and compared at the end, so one check covers the count, the order and
		// the types of the parameters.
		std::vector<std::string> ParamTypes;
		for (const json& Param : Signature.at("params"))
		{
			ParamTypes.push_back(Param.at("type"));
			EXPECT_EQ(Param.at("flags"), ValueParmFlags);
		}
		EXPECT_EQ(ParamTypes, (std::vector<std::string>{"FString", "FPythonServerResponseData", "FPythonServerUriResponseData"}));
	}

	TEST(ObjTypesTest, UnknownPackageGetsAClearLineAndTheGameGoesOn)
	{
		// Receives the lines that are not JSON, where the console's message is expected.
		std::string Other;
		// The helper also checks for exit code 0, so an unknown package must not turn into a
		// failed run.
		EXPECT_TRUE(ObjTypes("/Script/NoSuchPackage", &Other).empty());
		EXPECT_NE(Other.find("obj types: no package named /Script/NoSuchPackage"), std::string::npos) << Other;
		EXPECT_NE(Other.find("Exit requested by the console."), std::string::npos) << "the next command still ran";
	}
}
