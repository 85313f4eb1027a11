// A function library declared the way a system module declares one: the worked example of the
// registration API (UObject/Reflection.h), with the shape of a text file library.
#include "Containers/StringConv.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "UObject/ObjectFlagNames.h"
#include "UObject/Reflection.h"

#include <gtest/gtest.h>

UCLASS()
class UExampleFileLibrary : public UBlueprintFunctionLibrary
{
	DECLARE_CLASS(UExampleFileLibrary, UBlueprintFunctionLibrary)
public:
	// One record per run of the native body. It holds its own strings and array, so a test can
	// compare the arguments after the call has returned.
	struct FCall
	{
		FString SaveDirectory;
		FString FileName;
		TArray<FString> SaveText;
		bool AllowOverWriting = false;
	};
	// Static, so the records are shared by the whole test process and outlive a single test. The
	// fixture empties the array in SetUp, and the script call test depends on that when it expects
	// exactly one entry.
	static inline TArray<FCall> Calls;

	DECLARE_FUNCTION(execSaveArrayText);

private:
	// Stands in for a file write: it records its arguments and touches no disk. The result depends
	// on the number of lines alone, so an array holding one empty string still gives true, while
	// an array with no elements gives false.
	UFUNCTION(BlueprintCallable)
	static bool SaveArrayText(FString SaveDirectory, FString FileName, TArray<FString> SaveText, bool AllowOverWriting)
	{
		Calls.Add(FCall{SaveDirectory, FileName, SaveText, AllowOverWriting});
		return !SaveText.IsEmpty();
	}
};

// The bridge between a script call and the C++ body: it unpacks the arguments from the script
// frame into locals, calls SaveArrayText and writes the bool to the result address. Being a
// member, it can reach the private body.
DEFINE_FUNCTION(UExampleFileLibrary::execSaveArrayText)
{
	// The reads follow the order of the declared parameters. Swapping the two string reads would
	// still compile and would silently exchange directory and file name.
	P_GET_PROPERTY(FStrProperty, SaveDirectory);
	P_GET_PROPERTY(FStrProperty, FileName);
	P_GET_TARRAY(FString, SaveText);
	// Turns the stored value into a real bool. The script call test puts the byte 7 in this slot
	// and expects the body to see true.
	P_GET_UBOOL(AllowOverWriting);
	// Ends the argument reading, so it has to follow the last P_GET line and precede the call.
	P_FINISH;
	*static_cast<bool*>(RESULT_PARAM) = SaveArrayText(SaveDirectory, FileName, SaveText, AllowOverWriting);
}

// constinit makes the compiler reject any initialiser that would run at startup, so the package
// object is ready before the dynamic initialisation of the registration object below.
constinit FCompiledInPackage ExamplePackage(TEXT("/Script/ZantrelExample"));

static FClassDeclaration DeclareExampleFileLibrary()
{
	// The class name carries no U prefix here, and this is the name that object paths use; the
	// registration further down is given the prefixed C++ name. The parameters must match the
	// thunk's reads in order and type, with the return value last. Their position is also the
	// index used with FFunctionParams: SaveDirectory is 0 and ReturnValue is 4.
	return Class<UExampleFileLibrary>(ExamplePackage, TEXT("ExampleFileLibrary"), CLASS_RequiredAPI)
		.Function(TEXT("SaveArrayText"), FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Private | FUNC_BlueprintCallable,
			&UExampleFileLibrary::execSaveArrayText, {
				Param<FString>(TEXT("SaveDirectory"), CPF_Parm),
				Param<FString>(TEXT("FileName"), CPF_Parm),
				Param<TArray<FString>>(TEXT("SaveText"), CPF_Parm),
				Param<bool>(TEXT("AllowOverWriting"), CPF_Parm),
				Param<bool>(TEXT("ReturnValue"), CPF_Parm | CPF_OutParm | CPF_ReturnParm),
			});
}
// A namespace-scope object, so its constructor runs during static initialisation, before the tests
// call ProcessNewlyLoadedUObjects. It receives the address of the declaring function, not a
// finished declaration.
static const TCompiledInClass<UExampleFileLibrary> ExampleFileLibraryRegistration(TEXT("UExampleFileLibrary"), &DeclareExampleFileLibrary);
UClass* UExampleFileLibrary::StaticClass() { return TCompiledInClass<UExampleFileLibrary>::StaticClass(); }

namespace
{
	class BlueprintFunctionLibraryTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Runs ahead of the lookups because they need the registered classes to be built. It
			// is repeated for each test, so later calls must cope with finding nothing new.
			ProcessNewlyLoadedUObjects();
			UExampleFileLibrary::Calls.Empty();
		}
	};

	TEST_F(BlueprintFunctionLibraryTest, ClassIsBuiltInItsPackageWithTheBaseLibrary)
	{
		UClass* Class = FindObject<UClass>(nullptr, TEXT("/Script/ZantrelExample.ExampleFileLibrary"));
		// The path lookup and StaticClass must give the same pointer; two equal-looking class
		// objects would fail here.
		ASSERT_EQ(Class, UExampleFileLibrary::StaticClass());
		EXPECT_EQ(Class->GetSuperClass(), UBlueprintFunctionLibrary::StaticClass());
		EXPECT_EQ(Class->ClassWithin, UObject::StaticClass());
		// The declaration above sets neither a config name nor an outer class, so this value and
		// the ClassWithin value before it show what a class gets without asking.
		EXPECT_EQ(Class->ClassConfigName.ToString(), FString(TEXT("Engine")));
		EXPECT_TRUE(Class->HasAllClassFlags(CLASS_Native | CLASS_RequiredAPI | CLASS_Constructed));
		// The base library is abstract and this class is not, which shows that the abstract flag
		// does not pass down to a subclass.
		EXPECT_FALSE(Class->HasAnyClassFlags(CLASS_Abstract));
		EXPECT_TRUE(UBlueprintFunctionLibrary::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
		// Passing false asks for the default object without creating it, so it must already exist
		// once the class has been built.
		EXPECT_NE(Class->GetDefaultObject(false), nullptr);
		EXPECT_TRUE(ExamplePackage.Get()->HasAnyPackageFlags(PKG_CompiledIn));
	}

	TEST_F(BlueprintFunctionLibraryTest, FunctionAndParametersCarryTheirDeclaredFlags)
	{
		UFunction* Function = UExampleFileLibrary::StaticClass()->FindFunctionByName(FName(TEXT("SaveArrayText")));
		ASSERT_NE(Function, nullptr);
		EXPECT_EQ(Function->FunctionFlags, FUNC_Final | FUNC_Native | FUNC_Static | FUNC_Private | FUNC_BlueprintCallable);
		EXPECT_EQ(FString::Join(FlagNames::Of(Function->FunctionFlags), TEXT("|")),
			FString(TEXT("FUNC_Final|FUNC_Native|FUNC_Static|FUNC_Private|FUNC_BlueprintCallable")));

		struct Case { const TCHAR* Name; const TCHAR* Type; EPropertyFlags Flags; };
		const Case Cases[] = {
			{TEXT("SaveDirectory"), TEXT("FString"), CPF_Parm},
			{TEXT("FileName"), TEXT("FString"), CPF_Parm},
			{TEXT("SaveText"), TEXT("TArray<FString>"), CPF_Parm},
			{TEXT("AllowOverWriting"), TEXT("bool"), CPF_Parm},
			{TEXT("ReturnValue"), TEXT("bool"), CPF_Parm | CPF_OutParm | CPF_ReturnParm},
		};
		const TArray<FProperty*>& Params = Function->GetOwnProperties();
		ASSERT_EQ(Params.Num(), 5);
		EXPECT_EQ(Function->NumParms, 5);
		for (int32 I = 0; I < 5; ++I)
		{
			SCOPED_TRACE(ToUtf8(FString(Cases[I].Name)));
			EXPECT_EQ(Params[I]->GetName(), FString(Cases[I].Name));
			EXPECT_EQ(Params[I]->GetCPPType(), FString(Cases[I].Type));
			// Compares the flags for equality, so an extra flag added during registration fails as
			// surely as a missing one.
			EXPECT_EQ(Params[I]->GetPropertyFlags(), Cases[I].Flags);
		}
		const FArrayProperty* Lines = CastField<FArrayProperty>(Params[2]);
		ASSERT_NE(Lines, nullptr);
		// The element property of an array takes the name of the array parameter itself.
		EXPECT_EQ(Lines->Inner->GetName(), FString(TEXT("SaveText")));
		EXPECT_NE(CastField<FStrProperty>(Lines->Inner), nullptr);
		EXPECT_EQ(Function->GetReturnProperty(), Params[4]);
	}

	TEST_F(BlueprintFunctionLibraryTest, ScriptCallReachesTheBodyWithCopiesAndStoresTheResult)
	{
		UFunction* Function = UExampleFileLibrary::StaticClass()->FindFunctionByName(FName(TEXT("SaveArrayText")));
		FFunctionParams Parms(Function);
		Parms.Set(0, FString(TEXT("C:\\Saves")));
		Parms.Set(1, FString(TEXT("a.txt")));
		// The empty middle string checks that blank lines survive the copy and do not shorten the
		// array.
		Parms.Set(2, TArray<FString>{FString(TEXT("a")), FString(), FString(TEXT("b"))});
		// A script's bool may be any non-zero byte.
		*static_cast<uint8*>(Parms.GetParameters()[3]->ContainerPtrToValuePtr(Parms.GetData())) = 7;

		// The function is static, so the class default object is enough as the target of the call.
		UExampleFileLibrary::StaticClass()->GetDefaultObject()->ProcessEvent(Function, Parms.GetData());

		ASSERT_EQ(UExampleFileLibrary::Calls.Num(), 1);
		const UExampleFileLibrary::FCall& Call = UExampleFileLibrary::Calls[0];
		EXPECT_EQ(Call.SaveDirectory, FString(TEXT("C:\\Saves")));
		EXPECT_EQ(Call.FileName, FString(TEXT("a.txt")));
		EXPECT_EQ(Call.SaveText, (TArray<FString>{FString(TEXT("a")), FString(), FString(TEXT("b"))}));
		EXPECT_TRUE(Call.AllowOverWriting);
		// Index 4 is the return slot. Three lines were passed, so the body's non-empty test yields
		// true.
		EXPECT_TRUE(Parms.Get<bool>(4));
	}
}
