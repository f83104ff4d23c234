/*
 * Compiles small compute shaders that the tests write to a temporary directory, and checks include
 * resolution, refused includes and mappings, error locations, the disk cache and concurrent use.
 * The fixture maps a fresh virtual root onto that directory; Source then names a file from the
 * disk side and Input names it from the virtual side. Results are read from FShaderCompilerOutput
 * and, for failures, also from log lines caught by a listener that writes to a local vector, so it
 * has to be removed before that vector goes away.
 */
#include "RenderCoreTestFixture.h"
#include <thread>

// Shader sources written by each test into its own virtual directory.
class FShaderCompilerTest : public FRenderCoreTest
{
protected:
	void SetUp() override
	{
		FRenderCoreTest::SetUp();
		// The counter is raised first, so the roots run /Gen1, /Gen2 and so on and no two tests in
		// a process share one; mapping a root that is already mapped is refused.
		Mount = FString::Printf("/Gen%d", ++MountCounter);
		std::filesystem::create_directories(TempDir / "src");
		// A sibling of src, so the mapping does not cover it. Secret.ush really exists there,
		// which means a refused include cannot be explained by a missing file.
		std::filesystem::create_directories(TempDir / "outside");
		ASSERT_TRUE(AddShaderSourceDirectoryMapping(Mount, FString((TempDir / "src").string())));
		WriteFile(TempDir / "outside" / "Secret.ush", "#define SECRET 1\n");
	}
	void TearDown() override
	{
		// The mapping is registered through a free function and is not owned by the fixture, so it
		// must be undone here, in the reverse order of SetUp.
		RemoveShaderSourceDirectoryMapping(Mount);
		FRenderCoreTest::TearDown();
	}
	void Source(const std::string& RelativePath, const std::string& Text) { WriteFile(TempDir / "src" / RelativePath, Text); }
	// File is relative to src. It need not exist: the compile error test passes an absent file on
	// purpose.
	FShaderCompilerInput Input(const std::string& File, const char* Entry = "MainCS")
	{
		FShaderCompilerInput In;
		In.VirtualSourceFilePath = Mount + "/" + FString(File);
		In.EntryPointName = Entry;
		In.Frequency = SF_Compute;
		return In;
	}
	// VALUE is left undefined here, so a shader using this text must get it from a define, an
	// include or the compile environment. A scalar such as 0 also works, since HLSL spreads it
	// over all four components.
	static constexpr const char* Body = "RWTexture2D<float4> Output;\n[numthreads(8,8,1)]\nvoid MainCS(uint3 Id : SV_DispatchThreadID) { Output[Id.xy] = VALUE; }\n";

	FString Mount;
	// Static because googletest builds a new fixture object for each test; an ordinary member
	// would start again at 0 and repeat the root.
	static int32 MountCounter;
};
int32 FShaderCompilerTest::MountCounter = 0;

// Includes resolve relative to the including file, by absolute virtual path,
// and through "/Engine"; every file read is listed for the cache key.
TEST_F(FShaderCompilerTest, IncludesResolveThroughVirtualDirectories)
{
	Source("Main.usf", "#include \"/Engine/Public/Platform.ush\"\n#include \"Common/A.ush\"\n" + std::string(Body));
	// There is no B.ush directly under src, so this resolves only if the search starts from the
	// directory of A.ush and not from that of Main.usf. VALUE comes from the last file of the
	// chain, so the shader compiles only if every link is followed.
	Source("Common/A.ush", "#include \"B.ush\"\n");
	Source("Common/B.ush", "#include \"" + std::string(*Mount) + "/Common/C.ush\"\n");
	Source("Common/C.ush", "#define VALUE float4(1, 2, 3, 4)\n");
	FShaderCompilerOutput Out;
	ASSERT_TRUE(Compiler.Compile(Input("Main.usf"), Out)) << (Out.Errors.IsEmpty() ? "" : *Out.Errors[0].GetErrorString());
	// The arrays are compared element by element, so order counts: the main file first, then each
	// include as it is reached, depth first.
	const TArray<FString> Expected = {Mount + "/Main.usf", "/Engine/Public/Platform.ush", Mount + "/Common/A.ush",
	                                  Mount + "/Common/B.ush", Mount + "/Common/C.ush"};
	EXPECT_EQ(Out.FilesRead, Expected);
}

// Paths leaving their mapping are refused with a logged error that names the
// include, and the compile fails without a crash.
TEST_F(FShaderCompilerTest, IncludesOutsideTheirMappingAreRefused)
{
	// The link sits inside src and its include path has no '..', so only following it to its
	// target shows that it leaves the directory.
	std::filesystem::create_symlink(TempDir / "outside" / "Secret.ush", TempDir / "src" / "Link.ush");
	struct FCase { const char* Include; const char* Reason; };
	// Kept in a named string because the case table stores only its c_str() pointer, which would
	// dangle if taken from a temporary.
	const std::string OutsideAbsolute = (TempDir / "outside" / "Secret.ush").string();
	const FCase Cases[] = {
		{"../outside/Secret.ush", "'..' is not allowed"},
		{"Sub/../../outside/Secret.ush", "'..' is not allowed"},
		{OutsideAbsolute.c_str(), "no shader directory is mapped"},
		{"/Nowhere/Secret.ush", "no shader directory is mapped"},
		{"Link.ush", "outside its shader directory"},
		{"Missing.ush", "cannot be read"},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.Include);
		Source("Refused.usf", "// first line\n#include \"" + std::string(C.Include) + "\"\n#define VALUE 0\n" + Body);
		std::vector<std::string> Logged;
		const int32 Listener = FLog::AddListener([&](const FLogLine& L)
		{
			if (L.Verbosity == ELogVerbosity::Error && std::string(L.Category) == "LogShaderCompilers") Logged.push_back(L.Message);
		});
		FShaderCompilerOutput Out;
		EXPECT_FALSE(Compiler.Compile(Input("Refused.usf"), Out));
		// Only non-fatal EXPECT checks may stand between adding and removing the listener; an
		// ASSERT would return early and leave it holding a reference to a dead vector.
		FLog::RemoveListener(Listener);
		EXPECT_FALSE(Out.bSucceeded);
		EXPECT_TRUE(Out.Code.IsEmpty());
		// The reason and the include must appear in the same message, but the location may come
		// from another error in the list.
		bool bReason = false, bLocated = false;
		for (const FShaderCompilerError& E : Out.Errors)
		{
			bReason |= E.Message.Contains(C.Reason) && E.Message.Contains(C.Include);
			bLocated |= E.VirtualFilePath == Mount + "/Refused.usf" && E.Line == 2;
		}
		EXPECT_TRUE(bReason);
		EXPECT_TRUE(bLocated);
		bool bLoggedReason = false;
		for (const std::string& L : Logged) bLoggedReason |= L.find(C.Reason) != std::string::npos;
		EXPECT_TRUE(bLoggedReason);
	}
}

// A root must start with a slash, not end with one, contain no '..' and not be mapped yet, and its
// target must be an absolute path to an existing directory.
TEST_F(FShaderCompilerTest, BadDirectoryMappingsAreRefused)
{
	const FString Real((TempDir / "src").string());
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("NoSlash", Real));
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("/Trailing/", Real));
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("/A/../B", Real));
	EXPECT_FALSE(AddShaderSourceDirectoryMapping(Mount, Real));            // already mapped
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("/Engine", Real));        // already mapped
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("/Relative", "relative/dir"));
	EXPECT_FALSE(AddShaderSourceDirectoryMapping("/Missing", Real + "/does-not-exist"));
	// The refused attempt to remap "/Engine" must leave the existing mapping working.
	FString RealPath;
	EXPECT_TRUE(GetShaderSourceFilePath("/Engine/Public/Platform.ush", RealPath));
	EXPECT_TRUE(std::filesystem::exists(*RealPath));
	EXPECT_TRUE(RealPath.EndsWith("Engine/Shaders/Public/Platform.ush"));
}

// A compile error names its file and line, in the main file or an include,
// in the output and the log; the shader is marked failed.
TEST_F(FShaderCompilerTest, CompileErrorsReportFileAndLine)
{
	Source("Broken.ush", "float Helper()\n{\n\treturn UndefinedThing;\n}\n");
	Source("IncludesBroken.usf", "#include \"Broken.ush\"\n#define VALUE Helper()\n" + std::string(Body));
	Source("SyntaxError.usf", "#define VALUE 1\n\n\nRWTexture2D<float4> Output\n[numthreads(8,8,1)] void MainCS() {}\n");
	Source("Valid.usf", "#define VALUE 1\n" + std::string(Body));
	// A null ErrorFile marks failures with no source position, a missing entry point or file; for
	// these only the presence of an error and a log line is checked.
	struct FCase { const char* File; const char* Entry; const char* ErrorFile; int32 Line; };
	const FCase Cases[] = {
		{"IncludesBroken.usf", "MainCS", "Broken.ush", 3},
		{"SyntaxError.usf", "MainCS", "SyntaxError.usf", 5},
		{"Valid.usf", "NoSuchEntry", nullptr, 0},
		{"Absent.usf", "MainCS", nullptr, 0},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(C.File);
		std::vector<std::string> Logged;
		const int32 Listener = FLog::AddListener([&](const FLogLine& L)
		{
			if (L.Verbosity == ELogVerbosity::Error) Logged.push_back(L.Message);
		});
		FShaderCompilerOutput Out;
		EXPECT_FALSE(Compiler.Compile(Input(C.File, C.Entry), Out));
		// Removed before the ASSERT below, which can leave the function.
		FLog::RemoveListener(Listener);
		ASSERT_FALSE(Out.Errors.IsEmpty());
		EXPECT_FALSE(Logged.empty());
		if (!C.ErrorFile) continue;
		const FString Expected = Mount + "/" + C.ErrorFile;
		bool bFound = false;
		for (const FShaderCompilerError& E : Out.Errors) bFound |= E.VirtualFilePath == Expected && E.Line == C.Line;
		EXPECT_TRUE(bFound) << *Out.Errors[0].GetErrorString();
		// The log must hold the position as path(line), for example a path ending in
		// /Broken.ush(3).
		const std::string Located = std::string(*Expected) + "(" + std::to_string(C.Line) + ")";
		bool bLogged = false;
		for (const std::string& L : Logged) bLogged |= L.find(Located) != std::string::npos;
		EXPECT_TRUE(bLogged) << Located;
	}
	FShaderCompilerOutput Failed;
	Compiler.Compile(Input("SyntaxError.usf"), Failed);
	EXPECT_FALSE(Device->CreateShader(Failed));
}

// The second compile of unchanged sources reads the cache, from a fresh
// compiler; an edit to an included file, or another define, compiles again.
TEST_F(FShaderCompilerTest, SecondCompileHitsTheCache)
{
	const FString CacheDir((TempDir / "Saved" / "ShaderCache").string());
	Source("Cached.usf", "#include \"Value.ush\"\n" + std::string(Body));
	// The #ifndef lets a define from the environment win later in the test without a redefinition.
	Source("Value.ush", "#ifndef VALUE\n#define VALUE float4(1, 1, 1, 1)\n#endif\n");

	FShaderCompilerOutput First, Second, Edited, Defined;
	{
		// The scope destroys this compiler before the next one is built, so a later hit can come
		// only from the files on disk.
		FShaderCompiler Cold(CacheDir, "brinefold");
		ASSERT_TRUE(Cold.Compile(Input("Cached.usf"), First));
		EXPECT_FALSE(First.bCacheHit);
		EXPECT_EQ(Cold.GetNumCompiled(), 1);
	}
	int32 NumFiles = 0;
	for (const auto& Entry : std::filesystem::directory_iterator(*CacheDir))
	{
		++NumFiles;
		// Searching backwards from position 0 can match only at the start, so this is a prefix
		// test for the second constructor argument.
		EXPECT_EQ(Entry.path().filename().string().rfind("brinefold-", 0), 0u) << Entry.path();
	}
	EXPECT_EQ(NumFiles, 1);

	FShaderCompiler Warm(CacheDir, "brinefold");
	ASSERT_TRUE(Warm.Compile(Input("Cached.usf"), Second));
	EXPECT_TRUE(Second.bCacheHit);
	EXPECT_EQ(Warm.GetNumCompiled(), 0);
	EXPECT_EQ(Second.Code, First.Code);
	// A hit must restore the reflection data along with the code, or the cached result could not
	// be bound and used like a compiled one.
	ASSERT_TRUE(Second.Reflection.FindResource("Output"));
	EXPECT_EQ(Second.Reflection.FindResource("Output")->Binding, First.Reflection.FindResource("Output")->Binding);
	EXPECT_EQ(Second.Reflection.ThreadGroupSize[0], 8u);
	EXPECT_TRUE(Device->CreateShader(Second));

	// The compile input stays identical and only the included file's text changes, so the cache
	// must take include contents into account.
	Source("Value.ush", "#ifndef VALUE\n#define VALUE float4(2, 2, 2, 2)\n#endif\n");
	ASSERT_TRUE(Warm.Compile(Input("Cached.usf"), Edited));
	EXPECT_FALSE(Edited.bCacheHit);

	FShaderCompilerInput WithDefine = Input("Cached.usf");
	WithDefine.Environment.SetDefine("VALUE", FString("float4(3, 3, 3, 3)"));
	ASSERT_TRUE(Warm.Compile(WithDefine, Defined));
	EXPECT_FALSE(Defined.bCacheHit);
	// The hit is not counted; the edited source and the added define make two.
	EXPECT_EQ(Warm.GetNumCompiled(), 2);

	// A damaged entry is compiled again, not trusted.
	for (const auto& Entry : std::filesystem::directory_iterator(*CacheDir))
		std::filesystem::resize_file(Entry.path(), 40);
	// Compared with Edited and not First, because Value.ush now holds the 2s.
	FShaderCompilerOutput Repaired;
	ASSERT_TRUE(Warm.Compile(Input("Cached.usf"), Repaired));
	EXPECT_FALSE(Repaired.bCacheHit);
	EXPECT_EQ(Repaired.Code, Edited.Code);
}

// Worker threads compile permutations at once; each gets its own result.
TEST_F(FShaderCompilerTest, CompilesConcurrentlyFromWorkerThreads)
{
	const FString CacheDir((TempDir / "Cache").string());
	Source("Threads.usf", Body);
	FShaderCompiler Shared(CacheDir, "brinefold");
	constexpr int32 NumThreads = 6;
	// Sized before any thread starts, so the vector never reallocates and each thread writes its
	// own slot without a lock: pass 1, thread 2 uses 1 * 6 + 2 = 8.
	std::vector<FShaderCompilerOutput> Outputs(NumThreads * 2);
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		std::vector<std::thread> Threads;
		for (int32 I = 0; I < NumThreads; ++I)
			Threads.emplace_back([&, I, Pass]
			{
				FShaderCompilerInput In = Input("Threads.usf");
				In.Environment.SetDefine("VALUE", FString::Printf("float4(%d, 0, 0, 1)", I));
				Shared.Compile(In, Outputs[Pass * NumThreads + I]);
			});
		// All of pass 0 must finish before pass 1 starts, otherwise the second pass could not
		// count on finding its entries in the cache.
		for (std::thread& T : Threads) T.join();
	}
	for (int32 I = 0; I < NumThreads; ++I)
	{
		EXPECT_TRUE(Outputs[I].bSucceeded);
		EXPECT_FALSE(Outputs[I].bCacheHit);
		EXPECT_TRUE(Outputs[NumThreads + I].bCacheHit);
		EXPECT_EQ(Outputs[NumThreads + I].Code, Outputs[I].Code);
		if (I > 0)
		{
			// Differing code shows that no thread received the result of thread 0's permutation.
			EXPECT_NE(Outputs[I].Code, Outputs[0].Code);
		}
	}
	EXPECT_EQ(Shared.GetNumCompiled(), NumThreads);
	EXPECT_EQ(Shared.GetNumCacheHits(), NumThreads);
}
