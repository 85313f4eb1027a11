/*
 * Writes small project and plug-in descriptors to a temporary directory and checks what
 * ReadProjectModules makes of them. A successful read gives a list of module names whose order
 * matters, plug-in modules before the project's own. A failed one clears bOk and gives a message
 * that names the project file. The fixture creates the directory before each test and removes it
 * afterwards, so no files pass from one test to the next.
 */
#include "ProjectDescriptor.h"

#include "Containers/StringConv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
	class ProjectDescriptorTest : public testing::Test
	{
	protected:
		fs::path Dir;
		void SetUp() override
		{
			// Has to be a writable array: mkdtemp replaces the six X characters in place with the
			// name it picked.
			char Template[] = "/tmp/zantrel-descriptor-XXXXXX";
			Dir = mkdtemp(Template);
		}
		// Runs even when an ASSERT ends the test body early, so the directory does not stay
		// behind.
		void TearDown() override { fs::remove_all(Dir); }
		FString Write(const std::string& Relative, const std::string& Text)
		{
			fs::create_directories((Dir / Relative).parent_path());
			// The stream is a temporary and closes at the end of this statement, so the file is
			// complete before its path is returned. Binary mode keeps line breaks as given.
			std::ofstream(Dir / Relative, std::ios::binary) << Text;
			return FromUtf8((Dir / Relative).string());
		}
		static std::vector<std::string> Names(const FProjectModuleList& List)
		{
			std::vector<std::string> Out;
			for (const FName& N : List.Modules) Out.push_back(ToUtf8(N.ToString()));
			return Out;
		}
	};
}

TEST_F(ProjectDescriptorTest, EnabledPluginModulesComeFirstThenTheProjectsOwn)
{
	// The plug-in is found under Plugins next to the project file. ChainExtra has no "Type" and is
	// still listed.
	Write("Plugins/Chain/Chain.uplugin", R"({"FileVersion": 3, "Modules": [{"Name": "ChainLink", "Type": "Runtime"}, {"Name": "ChainExtra"}]})");
	const FString Path = Write("Game.uproject", R"({
		"FileVersion": 3,
		"EngineAssociation": "4.26",
		"Description": "escapes \" \\ \/ \u00e9 \ud83d\ude00",
		"Modules": [ { "Name": "Game", "Type": "Runtime", "LoadingPhase": "Default", "AdditionalDependencies": ["Engine"] } ],
		"Plugins": [ { "Name": "Chain", "Enabled": true }, { "Name": "Switched", "Enabled": false }, { "Name": "NoFlag" } ],
		"Extra": { "Nested": [1, -2.5e3, null, true] }
	})");
	const FProjectModuleList List = ReadProjectModules(Path);
	ASSERT_TRUE(List.bOk) << ToUtf8(List.Error);
	// Switched is disabled and NoFlag has no "Enabled" member. Neither has a descriptor on disk,
	// and the read still succeeds, so plug-ins that are not enabled are not looked up.
	EXPECT_EQ(Names(List), (std::vector<std::string>{"ChainLink", "ChainExtra", "Game"}));
}

TEST_F(ProjectDescriptorTest, ErrorsNameTheFileAndTheFault)
{
	struct Case { const char* Name; std::string Project; const char* Expected; };
	// Expected is a fragment of the message, cut off before the parts that vary, such as the
	// parser's detail after the bracket or the path that could not be read.
	const Case Cases[] = {
		{"not JSON", "{ \"Modules\": [ }", "is not a JSON object ("},
		{"trailing comma", "{\n\"Modules\":\n[ {\"Name\": \"A\"} ]\n,\n}", "is not a JSON object ("},
		{"not an object", "[1]", "is not a JSON object ("},
		{"unterminated string", "{\"Modules\": \"abc", "is not a JSON object ("},
		{"modules not an array", "{\"Modules\": {}}", "\"Modules\" is not an array of objects"},
		{"a module entry that is not an object", "{\"Modules\": [\"Game\"]}", "\"Modules\" is not an array of objects"},
		{"module without a name", "{\"Modules\": [{\"Type\": \"Runtime\"}]}", "a module entry has no \"Name\""},
		{"module name that is not text", "{\"Modules\": [{\"Name\": 7}]}", "a module entry has no \"Name\""},
		{"plug-ins not an array", "{\"Plugins\": 1}", "\"Plugins\" is not an array of objects"},
		{"missing plug-in", "{\"Plugins\": [{\"Name\": \"Gone\", \"Enabled\": true}]}",
			"the plug-in 'Gone' that the project enables was not found: cannot read "},
	};
	for (const Case& C : Cases)
	{
		SCOPED_TRACE(C.Name);
		// Every case overwrites the same file; opening the stream truncates it, so nothing of a
		// longer earlier case remains.
		const FString Path = Write("P.uproject", C.Project);
		const FProjectModuleList List = ReadProjectModules(Path);
		EXPECT_FALSE(List.bOk);
		const std::string Error = ToUtf8(List.Error);
		EXPECT_NE(Error.find(C.Expected), std::string::npos) << Error;
		// The project file is named even when the fault lies with a plug-in, as in the last case.
		EXPECT_NE(Error.find("P.uproject"), std::string::npos) << Error;
	}
	const FProjectModuleList Missing = ReadProjectModules(FromUtf8((Dir / "none.uproject").string()));
	EXPECT_FALSE(Missing.bOk);
	EXPECT_NE(ToUtf8(Missing.Error).find("cannot read"), std::string::npos);
}
