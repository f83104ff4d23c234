// glslang's headers change class layouts on this define: it must match the library build.
// They come before the layer's headers, whose check() macro clashes with their names.
#define ENABLE_HLSL 1
#include <glslang/Public/ShaderLang.h>
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Include/Types.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv_cross/spirv_cross_c.h>
#include "ShaderCompiler.h"
#include "ShaderParameterMetadata.h"
#include "ShaderCompilingManager.h"
#include "Misc/App.h"
#include "Misc/Paths.h"
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace
{
// Part of both the cache key, through GetCompilerVersion, and the file header. Raise it when the
// layout of cache entries changes, and also when the binding bases below change, since those
// numbers are not hashed and old entries would still match.
constexpr uint32 CacheFormatVersion = 1;

// Binding numbers: each stage gets its own range so that separately compiled
// stages of one pipeline never collide in the shared push-descriptor set, and
// each HLSL register class (b, s, t, u) its own range within it.
constexpr uint32 StageBindingBase[SF_NumFrequencies] = {/*VS*/ 0, /*PS*/ 400, /*GS*/ 200, /*CS*/ 0};
// A register's final number is stage base + class base + register: t3 in a pixel shader becomes
// 400 + 64 + 3 = 467, and in a vertex shader 67. The gaps are the limits: 32 registers for b, 32
// for s and 64 for t before one class runs into the next.
constexpr uint32 ClassBindingBase_b = 0;
constexpr uint32 ClassBindingBase_s = 32;
constexpr uint32 ClassBindingBase_t = 64;
constexpr uint32 ClassBindingBase_u = 128;

// glslang needs its process-wide setup before any TShader is made. call_once lets several
// compilers be constructed, even on different threads, with a single initialisation.
void InitGlslangOnce()
{
	static std::once_flag Once;
	std::call_once(Once, [] { glslang::InitializeProcess(); });
}

// Every value without a case maps to compute, so a new stage needs its own case here and in
// FrequencyDefine, and its own entry in StageBindingBase.
EShLanguage ToLanguage(EShaderFrequency F)
{
	switch (F)
	{
	case SF_Vertex: return EShLangVertex;
	case SF_Pixel: return EShLangFragment;
	case SF_Geometry: return EShLangGeometry;
	default: return EShLangCompute;
	}
}

const char* FrequencyDefine(EShaderFrequency F)
{
	switch (F)
	{
	case SF_Vertex: return "VERTEXSHADER";
	case SF_Pixel: return "PIXELSHADER";
	case SF_Geometry: return "GEOMETRYSHADER";
	default: return "COMPUTESHADER";
	}
}

// 128-bit FNV-1a (two 64-bit lanes with different offsets); fields carry
// their length so that concatenations cannot alias.
struct FHasher
{
	uint64 A = 0xcbf29ce484222325ull;
	uint64 B = 0x84222325cbf29ce4ull;
	void Bytes(const void* Data, size_t Size)
	{
		const uint8* P = (const uint8*)Data;
		for (size_t I = 0; I < Size; ++I)
		{
			A = (A ^ P[I]) * 0x100000001b3ull;
			B = (B ^ P[I]) * 0x100000001b3ull;
			// Folding high bits into low ones makes this lane step differently from A, so the two
			// do not differ by their starting value alone.
			B ^= B >> 29;
		}
	}
	// With the length in front, the fields "ab", "c" and "a", "bc" feed different bytes to the
	// hash although their text joins to the same string.
	void Field(const std::string& S)
	{
		const uint64 N = S.size();
		Bytes(&N, sizeof(N));
		Bytes(S.data(), S.size());
	}
};

bool ReadWholeFile(const FString& Path, std::string& Out)
{
	std::ifstream In(*Path, std::ios::binary);
	if (!In) return false;
	std::ostringstream S;
	S << In.rdbuf();
	Out = S.str();
	return true;
}

// Gives "/Engine/Private" for "/Engine/Private/A.usf". A path with its only slash in front, or
// with none, gives "/".
FString VirtualDirectoryOf(const FString& VirtualPath)
{
	int32 Slash = INDEX_NONE;
	VirtualPath.FindLastChar('/', Slash);
	return Slash > 0 ? VirtualPath.Left(Slash) : FString("/");
}

// Resolves #include through the virtual shader directories and records every
// file read. In replay mode it serves the recorded contents, so that the
// compile sees exactly the sources that were hashed.
class FShaderIncluder : public glslang::TShader::Includer
{
public:
	// One source as it was first read. Code outside holds pointers to these records and to their
	// text, which stay valid because std::map does not move its entries when others are added.
	struct FFile
	{
		FString VirtualPath;
		FString RealPath;
		std::string Contents;
	};

	explicit FShaderIncluder(TArray<FShaderCompilerError>& InErrors) : Errors(InErrors) {}

	// The main file: read, recorded first.
	const FFile* AddMainFile(const FString& VirtualPath)
	{
		return Load(VirtualPath, VirtualPath, FString());
	}

	IncludeResult* includeLocal(const char* HeaderName, const char* IncluderName, size_t Depth) override
	{
		return Resolve(HeaderName, IncluderName, Depth);
	}
	IncludeResult* includeSystem(const char* HeaderName, const char* IncluderName, size_t Depth) override
	{
		return Resolve(HeaderName, IncluderName, Depth);
	}
	// Deletes only the small result object; the text it points to belongs to Files and must
	// outlive the compile.
	void releaseInclude(IncludeResult* Result) override { delete Result; }

	const std::map<std::string, FFile>& GetFiles() const { return Files; }
	const TArray<FString>& GetReadOrder() const { return ReadOrder; }
	const FFile* FindFile(const FString& VirtualPath) const
	{
		auto It = Files.find(VirtualPath.ToStdString());
		return It == Files.end() ? nullptr : &It->second;
	}

private:
	// A header starting with "/" is taken as a full virtual path; any other is looked up beside
	// the file that includes it. The result points into the stored contents without copying them,
	// and null tells glslang that the include failed.
	IncludeResult* Resolve(const char* HeaderName, const char* IncluderName, size_t Depth)
	{
		const FString Header(HeaderName ? HeaderName : "");
		const FString Includer(IncluderName ? IncluderName : "");
		const FString VirtualPath = Header.StartsWith("/") ? Header : VirtualDirectoryOf(Includer) / Header;
		const FFile* File = Load(VirtualPath, Header, Includer);
		if (!File) return nullptr;
		return new IncludeResult(File->VirtualPath.ToStdString(), File->Contents.data(), File->Contents.size(), nullptr);
	}

	// Returns the recorded file if the path was loaded before, which is what makes the second pass
	// see the same text as the first. Otherwise it generates or reads the contents and records
	// them. Failures are not recorded as files, so a refused path is tried again on the next
	// request.
	const FFile* Load(const FString& VirtualPath, const FString& Requested, const FString& Includer)
	{
		auto It = Files.find(VirtualPath.ToStdString());
		if (It != Files.end()) return &It->second;
		// Why doubles as the failure flag: a branch that fails must leave a reason in it, or the
		// file would be recorded with whatever Contents holds.
		FString Real, Why;
		std::string Contents;
		if (VirtualPath.StartsWith("/Engine/Generated/"))
		{
			// Made from the program's registered structures; hashed like any other file.
			if (VirtualPath == "/Engine/Generated/GeneratedUniformBuffers.ush")
				Contents = FShaderParametersMetadata::GenerateGlobalUniformBufferInclude().ToStdString();
			else Why = "no such generated file";
		}
		else if (!GetShaderSourceFilePath(VirtualPath, Real, &Why)) {}
		else if (!ReadWholeFile(Real, Contents)) Why = "the file cannot be read";
		if (!Why.IsEmpty())
		{
			// glslang asks includeLocal, then includeSystem: report each refusal once.
			const std::string Key = (Requested + "|" + Includer).ToStdString();
			if (Refused.insert(Key).second)
			{
				FShaderCompilerError& E = Errors.AddDefaulted_GetRef();
				E.VirtualFilePath = Includer;
				E.Message = Includer.IsEmpty() ? FString::Printf("cannot open shader '%s': %s", *VirtualPath, *Why)
					: FString::Printf("#include \"%s\" refused: %s", *Requested, *Why);
			}
			return nullptr;
		}
		FFile& F = Files[VirtualPath.ToStdString()];
		F.VirtualPath = VirtualPath;
		F.RealPath = Real;
		F.Contents = std::move(Contents);
		// Each path enters the list once, on its first successful load, which gives the cache key
		// a fixed order of files.
		ReadOrder.Add(VirtualPath);
		return &F;
	}

	TArray<FShaderCompilerError>& Errors;
	std::map<std::string, FFile> Files;
	TArray<FString> ReadOrder;
	std::set<std::string> Refused;
};

// Parses glslang's "ERROR: <file>:<line>: <message>" lines.
void ParseInfoLog(const std::string& Log, const FShaderIncluder& Includer, TArray<FShaderCompilerError>& OutErrors, TArray<FString>& OutWarnings)
{
	// For "ERROR: /Engine/A.usf:12: 'x' : undeclared identifier" the groups are the severity,
	// "/Engine/A.usf", "12" and the rest. It must be tried before Plain, which matches such lines
	// too but would lose the position.
	static const std::regex Located(R"(^(ERROR|WARNING): (.+):(\d+): (.*)$)");
	static const std::regex Plain(R"(^(ERROR|WARNING): (.*)$)");
	std::istringstream In(Log);
	std::string Line;
	while (std::getline(In, Line))
	{
		std::smatch M;
		if (std::regex_match(Line, M, Located))
		{
			if (M[1] == "WARNING")
			{
				OutWarnings.Add(FString(Line));
				continue;
			}
			FShaderCompilerError& E = OutErrors.AddDefaulted_GetRef();
			E.VirtualFilePath = FString(M[2].str());
			// RealFilePath stays empty when the name in the log is not a file that the includer
			// recorded.
			if (const FShaderIncluder::FFile* F = Includer.FindFile(E.VirtualFilePath)) E.RealFilePath = F->RealPath;
			E.Line = std::atoi(M[3].str().c_str());
			E.Message = FString(M[4].str());
		}
		else if (std::regex_match(Line, M, Plain))
		{
			const std::string Text = M[2].str();
			// glslang's summary lines repeat what the located lines said.
			if (Text.find("compilation errors.") != std::string::npos || Text.find("compilation terminated") != std::string::npos) continue;
			if (M[1] == "WARNING") OutWarnings.Add(FString(Line));
			else OutErrors.AddDefaulted_GetRef().Message = FString(Text);
		}
	}
}

EShaderParameterBaseType ToBaseType(spvc_basetype T)
{
	switch (T)
	{
	case SPVC_BASETYPE_FP32: return EShaderParameterBaseType::Float;
	case SPVC_BASETYPE_FP16: return EShaderParameterBaseType::Half;
	case SPVC_BASETYPE_INT32: return EShaderParameterBaseType::Int;
	case SPVC_BASETYPE_UINT32: return EShaderParameterBaseType::UInt;
	case SPVC_BASETYPE_BOOLEAN: return EShaderParameterBaseType::Bool;
	case SPVC_BASETYPE_STRUCT: return EShaderParameterBaseType::Struct;
	default: return EShaderParameterBaseType::Other;
	}
}

// Appends the members of one structure to Out, with offsets counted from the start of the whole
// buffer. For a nested structure it calls itself with a longer name prefix and the nested start: a
// member at 16 inside a structure Light at 32 is listed as "Light." plus its name, at offset 48.
void ReflectStructMembers(spvc_compiler Comp, spvc_type_id StructId, const FString& Prefix, uint32 BaseOffset,
                          TArray<FShaderParameterMember>& Out)
{
	spvc_type StructType = spvc_compiler_get_type_handle(Comp, StructId);
	const unsigned Count = spvc_type_get_num_member_types(StructType);
	for (unsigned I = 0; I < Count; ++I)
	{
		const char* Name = spvc_compiler_get_member_name(Comp, StructId, I);
		const spvc_type_id MemberId = spvc_type_get_member_type(StructType, I);
		spvc_type MemberType = spvc_compiler_get_type_handle(Comp, MemberId);
		unsigned Offset = 0;
		size_t Size = 0;
		spvc_compiler_type_struct_member_offset(Comp, StructType, I, &Offset);
		spvc_compiler_get_declared_struct_member_size(Comp, StructType, I, &Size);

		FShaderParameterMember M;
		// Members without a name in the SPIR-V get one from their index, such as "_m2".
		M.Name = Prefix + (Name && Name[0] ? Name : *FString::Printf("_m%u", I));
		M.Offset = BaseOffset + Offset;
		M.Size = (uint32)Size;
		M.BaseType = ToBaseType(spvc_type_get_basetype(MemberType));
		M.NumRows = (uint8)spvc_type_get_vector_size(MemberType);
		M.NumColumns = (uint8)spvc_type_get_columns(MemberType);
		const unsigned Dims = spvc_type_get_num_array_dimensions(MemberType);
		if (Dims > 0)
		{
			uint32 NumElements = 1;
			for (unsigned D = 0; D < Dims; ++D) NumElements *= spvc_type_get_array_dimension(MemberType, D);
			unsigned Stride = 0;
			spvc_compiler_type_struct_member_array_stride(Comp, StructType, I, &Stride);
			M.NumElements = NumElements;
			M.ArrayStride = Stride;
		}
		if (M.BaseType == EShaderParameterBaseType::Struct)
		{
			// The structure itself is listed before its members. An array of structures appears as
			// this one entry, whose element size is the stride.
			M.ElementSize = M.ArrayStride ? M.ArrayStride : M.Size;
			Out.Add(M);
			// Members of a nested structure (not of arrays of them) are listed flattened.
			if (Dims == 0) ReflectStructMembers(Comp, spvc_type_get_base_type_id(MemberType), M.Name + ".", M.Offset, Out);
			continue;
		}
		const uint32 Scalar = spvc_type_get_bit_width(MemberType) / 8;
		// ElementSize is the data in one element without padding for scalars and vectors: for
		// float3 A[4] it is 4 * 3 = 12, while the stride under HLSL packing is 16. A matrix
		// instead takes its whole stored size, or the stride when it is in an array.
		M.ElementSize = M.NumColumns > 1 ? (Dims ? M.ArrayStride : M.Size) : Scalar * M.NumRows;
		Out.Add(M);
	}
}

// Reads the layout of each constant buffer out of the finished SPIR-V, so that offsets and sizes
// come from the code that will run. On failure OutError holds the reason.
bool ReflectUniformBuffers(const TArray<uint32>& Code, FShaderReflection& Reflection, FString& OutError)
{
	spvc_context Ctx = nullptr;
	if (spvc_context_create(&Ctx) != SPVC_SUCCESS)
	{
		OutError = "SPIRV-Cross: no context";
		return false;
	}
	bool bOk = false;
	spvc_parsed_ir Ir = nullptr;
	spvc_compiler Comp = nullptr;
	spvc_resources Resources = nullptr;
	const spvc_reflected_resource* List = nullptr;
	size_t Count = 0;
	// The steps depend on one another in this order, and the first that fails ends the chain. The
	// compiler takes over the parsed module, so Ir must not be used afterwards.
	if (spvc_context_parse_spirv(Ctx, Code.GetData(), Code.size(), &Ir) == SPVC_SUCCESS
		&& spvc_context_create_compiler(Ctx, SPVC_BACKEND_NONE, Ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &Comp) == SPVC_SUCCESS
		&& spvc_compiler_create_shader_resources(Comp, &Resources) == SPVC_SUCCESS
		&& spvc_resources_get_resource_list_for_type(Resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &List, &Count) == SPVC_SUCCESS)
	{
		bOk = true;
		for (size_t I = 0; I < Count; ++I)
		{
			FShaderUniformBufferLayout UB;
			UB.Binding = spvc_compiler_get_decoration(Comp, List[I].id, SpvDecorationBinding);
			spvc_type Type = spvc_compiler_get_type_handle(Comp, List[I].base_type_id);
			size_t Size = 0;
			spvc_compiler_get_declared_struct_size(Comp, Type, &Size);
			UB.Size = (uint32)Size;
			UB.Name = FString(List[I].name ? List[I].name : "");
			ReflectStructMembers(Comp, List[I].base_type_id, FString(), 0, UB.Members);
			Reflection.UniformBuffers.Add(std::move(UB));
		}
	}
	else
	{
		OutError = FString::Printf("SPIRV-Cross: %s", spvc_context_get_last_error_string(Ctx));
	}
	// The context owns every SPIRV-Cross object made from it, including the names and the error
	// text. Those had to be copied into FString before this call, and one destroy on the shared
	// exit frees everything.
	spvc_context_destroy(Ctx);
	return bOk;
}

// Lists the resources and the thread group size from glslang's reflection. It needs a program on
// which mapIO and buildReflection have run, because the binding numbers are read from there.
void ReflectBindings(const glslang::TProgram& Program, FShaderReflection& Reflection)
{
	auto AddResource = [&](const glslang::TObjectReflection& Obj, EShaderResourceType Type)
	{
		const glslang::TType* T = Obj.getType();
		FShaderResourceBinding& R = Reflection.Resources.AddDefaulted_GetRef();
		R.Name = FString(Obj.name);
		R.Type = Type;
		// glslang reports -1 for a resource without a binding; clamping first keeps the cast from
		// turning that into a huge number.
		R.Binding = (uint32)std::max(0, Obj.getBinding());
		R.Set = T && T->getQualifier().hasSet() ? T->getQualifier().layoutSet : 0;
	};
	for (int32 I = 0; I < Program.getNumUniformBlocks(); ++I)
		AddResource(Program.getUniformBlock(I), EShaderResourceType::UniformBuffer);
	for (int32 I = 0; I < Program.getNumBufferBlocks(); ++I)
	{
		const glslang::TObjectReflection& Obj = Program.getBufferBlock(I);
		const bool bReadOnly = Obj.getType() && Obj.getType()->getQualifier().isReadOnly();
		AddResource(Obj, bReadOnly ? EShaderResourceType::StructuredBuffer : EShaderResourceType::RWStructuredBuffer);
	}
	for (int32 I = 0; I < Program.getNumUniformVariables(); ++I)
	{
		const glslang::TObjectReflection& Obj = Program.getUniform(I);
		const glslang::TType* T = Obj.getType();
		// The uniform list also holds plain values such as the floats inside constant buffers.
		// Textures, samplers and storage images all have the basic type EbtSampler, so this test
		// keeps just those.
		if (!T || T->getBasicType() != glslang::EbtSampler) continue;
		const glslang::TSampler& S = T->getSampler();
		EShaderResourceType Type = EShaderResourceType::Texture;
		if (S.isPureSampler()) Type = EShaderResourceType::Sampler;
		else if (S.isImage()) Type = EShaderResourceType::UAVTexture;
		AddResource(Obj, Type);
	}
	for (int32 I = 0; I < 3; ++I) Reflection.ThreadGroupSize[I] = Program.getLocalSize(I);
}

// Binary cache entries.
struct FWriter
{
	std::string Data;
	void U32(uint32 V) { Data.append((const char*)&V, 4); }
	void U64(uint64 V) { Data.append((const char*)&V, 8); }
	void Str(const FString& S) { U32((uint32)S.Len()); Data.append(*S, (size_t)S.Len()); }
};

struct FReader
{
	// Held by reference, so the string must outlive the reader.
	const std::string& Data;
	size_t Pos = 0;
	bool bOk = true;
	explicit FReader(const std::string& In) : Data(In) {}
	bool Take(void* Out, size_t N)
	{
		// Failure is sticky: after one short read all later reads fail too and yield zero or an
		// empty string. A caller can therefore read a run of fields and test bOk once.
		if (!bOk || Pos + N > Data.size()) return bOk = false;
		std::memcpy(Out, Data.data() + Pos, N);
		Pos += N;
		return true;
	}
	uint32 U32() { uint32 V = 0; Take(&V, 4); return V; }
	uint64 U64() { uint64 V = 0; Take(&V, 8); return V; }
	FString Str()
	{
		const uint32 N = U32();
		// The length is checked against the remaining bytes before the string is built, so a
		// damaged length cannot read past the end.
		if (!bOk || Pos + N > Data.size()) { bOk = false; return FString(); }
		FString S(std::string(Data.data() + Pos, N));
		Pos += N;
		return S;
	}
};
}

// Yields "file(12): message" with a known line, "file: message" when Line is 0, and the message
// alone when no file is named.
FString FShaderCompilerError::GetErrorString() const
{
	if (VirtualFilePath.IsEmpty()) return Message;
	if (Line > 0) return FString::Printf("%s(%d): %s", *VirtualFilePath, Line, *Message);
	return FString::Printf("%s: %s", *VirtualFilePath, *Message);
}

// An empty cache directory turns the disk cache off. An empty project name is replaced, since the
// name begins each cache file name.
FShaderCompiler::FShaderCompiler(const FString& InCacheDirectory, const FString& InProjectName)
	: CacheDirectory(InCacheDirectory), ProjectName(InProjectName.IsEmpty() ? FString("Project") : InProjectName)
{
	InitGlslangOnce();
}

namespace
{
TUniquePtr<FShaderCompiler>& GlobalCompiler()
{
	static TUniquePtr<FShaderCompiler> C;
	return C;
}
std::mutex GGlobalCompilerMutex;
}

// Makes the default compiler on first use, or again after Set was given null. The lock covers the
// lookup only: the returned reference dies when Set replaces the compiler, so it should not be
// kept across such a call.
FShaderCompiler& FShaderCompiler::Get()
{
	std::lock_guard Lock(GGlobalCompilerMutex);
	TUniquePtr<FShaderCompiler>& C = GlobalCompiler();
	if (!C) C = MakeUnique<FShaderCompiler>(GetDefaultCacheDirectory(), FString(FApp::GetProjectName()));
	return *C;
}

void FShaderCompiler::Set(TUniquePtr<FShaderCompiler> Compiler)
{
	// Jobs in flight hold the old compiler.
	FShaderCompilingManager::Get().FinishAllCompilation();
	// The lock is taken only after the wait, so that a job which calls Get can still finish. The
	// assignment destroys the old compiler.
	std::lock_guard Lock(GGlobalCompilerMutex);
	GlobalCompiler() = std::move(Compiler);
}

FString FShaderCompiler::GetDefaultCacheDirectory()
{
	return FPaths::ProjectSavedDir() + "ShaderCache/";
}

// This text goes into every cache key, so a new glslang or SPIRV-Cross makes the old entries miss.
// The target and option words in it are plain text: edit them along with the settings in Compile,
// or entries built with other settings would be found. The pointer stays valid because the string
// is static.
const char* FShaderCompiler::GetCompilerVersion()
{
	static const std::string Version = []
	{
		unsigned Major = 0, Minor = 0, Patch = 0;
		spvc_get_version(&Major, &Minor, &Patch);
		return "glslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." + std::to_string(GLSLANG_VERSION_MINOR) + "."
			+ std::to_string(GLSLANG_VERSION_PATCH) + GLSLANG_VERSION_FLAVOR + "; spirv-cross-c " + std::to_string(Major) + "."
			+ std::to_string(Minor) + "." + std::to_string(Patch) + "; hlsl vulkan1.3 spirv1.6 hlsl-offsets legalized; cache "
			+ std::to_string(CacheFormatVersion);
	}();
	return Version.c_str();
}

// Preprocesses the source to find all its includes, hashes them with the settings, and tries the
// cache under that key. On a miss it parses, links, assigns bindings, reflects, generates SPIR-V
// and saves the result. Returns the same value as Out.bSucceeded.
bool FShaderCompiler::Compile(const FShaderCompilerInput& Input, FShaderCompilerOutput& Out) const
{
	Out = FShaderCompilerOutput();
	Out.Frequency = Input.Frequency;
	Out.EntryPointName = Input.EntryPointName;
	const FString DebugName = Input.DebugName.IsEmpty() ? Input.VirtualSourceFilePath + ":" + Input.EntryPointName : Input.DebugName;
	// Every return goes through here. A failed compile thus always carries at least one error, has
	// its errors logged and leaves Code empty, whichever step stopped it.
	auto Finish = [&](bool bOk)
	{
		Out.bSucceeded = bOk;
		if (!bOk)
		{
			if (Out.Errors.IsEmpty()) Out.Errors.AddDefaulted_GetRef().Message = "compile failed";
			for (const FShaderCompilerError& E : Out.Errors)
				UE_LOG(LogShaderCompilers, Error, "%s%s%s: %s", *E.GetErrorString(), E.RealFilePath.IsEmpty() ? "" : " in ",
				       *E.RealFilePath, *DebugName);
			Out.Code.Empty();
		}
		return bOk;
	};
	// This must come first, because Frequency indexes StageBindingBase further down.
	if (Input.Frequency >= SF_NumFrequencies || Input.EntryPointName.IsEmpty())
	{
		Out.Errors.AddDefaulted_GetRef().Message = "no entry point or an unknown shader stage";
		return Finish(false);
	}

	// A source named without an extension is a ".usf" file.
	FString MainPath = Input.VirtualSourceFilePath;
	int32 LastSlash = INDEX_NONE, LastDot = INDEX_NONE;
	MainPath.FindLastChar('/', LastSlash);
	// A dot before the last slash belongs to a directory: "/Engine/v1.2/Blur" has no extension and
	// becomes "/Engine/v1.2/Blur.usf".
	if (!MainPath.FindLastChar('.', LastDot) || LastDot < LastSlash) MainPath += ".usf";
	// The includer writes refused includes straight into Out.Errors and owns the source text, so
	// it has to live until the end of the compile.
	FShaderIncluder Includer(Out.Errors);
	const FShaderIncluder::FFile* Main = Includer.AddMainFile(MainPath);
	if (!Main) return Finish(false);

	// Matrices are packed by rows, as the C++ matrices are stored, so that mul(Vector, Matrix) in HLSL matches them.
	std::string Preamble = std::string("#pragma pack_matrix(row_major)\n#define COMPILER_GLSLANG 1\n#define VULKAN_PROFILE 1\n#define ")
		+ FrequencyDefine(Input.Frequency) + " 1\n";
	// Defines reach the cache key through the preamble, so a changed name, value or order gives
	// another entry.
	for (const auto& [Name, Value] : Input.Environment.GetDefines()) Preamble += "#define " + Name + " " + Value + "\n";

	const EShLanguage Language = ToLanguage(Input.Frequency);
	const EShMessages Messages = EShMessages(EShMsgSpvRules | EShMsgVulkanRules | EShMsgReadHlsl | EShMsgHlslOffsets);
	const std::string MainName = Main->VirtualPath.ToStdString();
	const char* MainSource = Main->Contents.c_str();
	const int MainLength = (int)Main->Contents.size();
	const char* MainNamePtr = MainName.c_str();
	// Both passes are set up by this one lambda, so the text that is hashed and the text that is
	// compiled go through the same preamble and options. TShader keeps the pointers given to it,
	// which is why the source, name, length and preamble are locals that outlive both shaders.
	auto Configure = [&](glslang::TShader& Shader)
	{
		Shader.setStringsWithLengthsAndNames(&MainSource, &MainLength, &MainNamePtr, 1);
		Shader.setPreamble(Preamble.c_str());
		Shader.setEntryPoint(*Input.EntryPointName);
		Shader.setSourceEntryPoint(*Input.EntryPointName);
		Shader.setEnvInput(glslang::EShSourceHlsl, Language, glslang::EShClientVulkan, 100);
		Shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
		Shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_6);
		// SPIR-V 1.6 has no BufferBlock: structured buffers must be StorageBuffer blocks.
		Shader.getIntermediate()->setUseStorageBuffer();
		Shader.setHlslIoMapping(true);
		Shader.setAutoMapBindings(true);
		Shader.setAutoMapLocations(true);
		const uint32 Base = StageBindingBase[Input.Frequency];
		Shader.setShiftBinding(glslang::EResUbo, Base + ClassBindingBase_b);
		Shader.setShiftBinding(glslang::EResSampler, Base + ClassBindingBase_s);
		Shader.setShiftBinding(glslang::EResTexture, Base + ClassBindingBase_t);
		// Read-only structured buffers use t registers in HLSL, so they share the texture base; u
		// registers share one base whether they name images or buffers.
		Shader.setShiftBinding(glslang::EResSsbo, Base + ClassBindingBase_t);
		Shader.setShiftBinding(glslang::EResImage, Base + ClassBindingBase_u);
		Shader.setShiftBinding(glslang::EResUav, Base + ClassBindingBase_u);
	};

	// Preprocess first: it reads every file the permutation includes, which the key hashes.
	{
		glslang::TShader Pre(Language);
		Configure(Pre);
		std::string Preprocessed;
		// What counts here is the side effect on Includer, which now holds the main file and
		// everything it includes. The preprocessed text itself is not passed on.
		const bool bOk = Pre.preprocess(GetDefaultResources(), 100, ENoProfile, false, false, Messages, &Preprocessed, Includer);
		TArray<FString> Warnings;
		ParseInfoLog(Pre.getInfoLog(), Includer, Out.Errors, Warnings);
		// Errors are tested besides the return value, since a refused include is added by the
		// includer and not by glslang's result.
		if (!bOk || !Out.Errors.IsEmpty()) return Finish(false);
	}
	Out.FilesRead = Includer.GetReadOrder();

	FHasher Hasher;
	Hasher.Field(GetCompilerVersion());
	Hasher.Field(std::to_string((int)Input.Frequency));
	Hasher.Field(Input.EntryPointName.ToStdString());
	Hasher.Field(Preamble);
	// Path and contents are both hashed, in read order. An edit to any included file changes the
	// key, so stale entries are not deleted or compared by date; they are simply no longer asked
	// for.
	for (const FString& Path : Out.FilesRead)
	{
		Hasher.Field(Path.ToStdString());
		Hasher.Field(Includer.FindFile(Path)->Contents);
	}
	Out.Hash[0] = Hasher.A;
	Out.Hash[1] = Hasher.B;

	FString CachePath;
	if (!CacheDirectory.IsEmpty())
	{
		// The key is 32 hex digits, 16 from each lane, zero-padded so that all names have the same
		// length.
		CachePath = CacheDirectory / FString::Printf("%s-%016llx%016llx.spvcache", *ProjectName, (unsigned long long)Out.Hash[0],
		                                            (unsigned long long)Out.Hash[1]);
		// Needs Hash, Frequency and EntryPointName set in Out, as they are by now. A missing or
		// rejected entry just falls through to a normal compile.
		if (LoadFromCache(CachePath, Out))
		{
			++NumCacheHits;
			Out.bCacheHit = true;
			return Finish(true);
		}
	}

	// Compile from the recorded sources (includes resolve to the same contents).
	glslang::TShader Shader(Language);
	Configure(Shader);
	const bool bParsed = Shader.parse(GetDefaultResources(), 100, false, Messages, Includer);
	TArray<FString> Warnings;
	ParseInfoLog(Shader.getInfoLog(), Includer, Out.Errors, Warnings);
	if (!bParsed) return Finish(false);
	// A misspelt entry point can pass parsing, so it is caught here, where the message can name
	// it.
	if (Shader.getIntermediate()->getNumEntryPoints() == 0)
	{
		FShaderCompilerError& E = Out.Errors.AddDefaulted_GetRef();
		E.VirtualFilePath = Input.VirtualSourceFilePath;
		E.RealFilePath = Main->RealPath;
		E.Message = FString::Printf("entry point '%s' not found", *Input.EntryPointName);
		return Finish(false);
	}

	// Declared after Shader so that it is destroyed first: the program holds a pointer to the
	// shader.
	glslang::TProgram Program;
	Program.addShader(&Shader);
	const bool bLinked = Program.link(Messages);
	ParseInfoLog(Program.getInfoLog(), Includer, Out.Errors, Warnings);
	if (!bLinked) return Finish(false);
	// Gives the resources their final binding numbers, applying the shifts from Configure.
	// Reflection and SPIR-V generation both have to come after it to report and contain the same
	// numbers.
	if (!Program.mapIO())
	{
		ParseInfoLog(Program.getInfoLog(), Includer, Out.Errors, Warnings);
		if (Out.Errors.IsEmpty()) Out.Errors.AddDefaulted_GetRef().Message = "resource binding (mapIO) failed";
		return Finish(false);
	}
	// The option makes glslang list storage buffers apart from uniform blocks, as the two loops in
	// ReflectBindings expect.
	if (!Program.buildReflection(EShReflectionSeparateBuffers))
	{
		Out.Errors.AddDefaulted_GetRef().Message = "reflection failed";
		return Finish(false);
	}
	ReflectBindings(Program, Out.Reflection);

	std::vector<unsigned int> Spirv;
	spv::SpvBuildLogger Logger;
	glslang::SpvOptions Options;
	Options.disableOptimizer = false; // HLSL needs legalisation
	Options.validate = true;
	glslang::GlslangToSpv(*Program.getIntermediate(Language), Spirv, &Logger, &Options);
	const std::string SpvMessages = Logger.getAllMessages();
	if (!SpvMessages.empty())
	{
		// The validator's findings come as "error: ..." lines.
		if (SpvMessages.find("error") != std::string::npos)
		{
			Out.Errors.AddDefaulted_GetRef().Message = FString("SPIR-V: ") + FString(SpvMessages);
			return Finish(false);
		}
		Warnings.Add(FString(SpvMessages));
	}
	if (Spirv.empty())
	{
		Out.Errors.AddDefaulted_GetRef().Message = "no SPIR-V was generated";
		return Finish(false);
	}
	Out.Code.assign(Spirv.begin(), Spirv.end());
	FString ReflectError;
	// Reads the generated words, so it has to follow the copy into Out.Code. It adds the buffer
	// layouts to the reflection that ReflectBindings began.
	if (!ReflectUniformBuffers(Out.Code, Out.Reflection, ReflectError))
	{
		Out.Errors.AddDefaulted_GetRef().Message = ReflectError;
		return Finish(false);
	}
	// Match constant buffers to the names glslang reflected for their bindings.
	for (FShaderUniformBufferLayout& UB : Out.Reflection.UniformBuffers)
		for (const FShaderResourceBinding& R : Out.Reflection.Resources)
			if (R.Type == EShaderResourceType::UniformBuffer && R.Binding == UB.Binding) UB.Name = R.Name;
	// Only a fresh, successful compile gets here; a cache hit has returned earlier.
	for (const FString& W : Warnings) UE_LOG(LogShaderCompilers, Warning, "%s: %s", *DebugName, *W);

	++NumCompiled;
	if (!CachePath.IsEmpty()) SaveToCache(CachePath, Out);
	return Finish(true);
}

// Reads the fields in exactly the order in which SaveToCache writes them. The reflection is built
// in a local and moved into Out only after the last check, so a rejected file leaves Out untouched
// and Compile can go on with it.
bool FShaderCompiler::LoadFromCache(const FString& Path, FShaderCompilerOutput& Out) const
{
	std::string Data;
	if (!ReadWholeFile(Path, Data)) return false;
	FReader R(Data);
	char Magic[4] = {};
	R.Take(Magic, 4);
	if (!R.bOk || std::memcmp(Magic, "BFSC", 4) != 0 || R.U32() != CacheFormatVersion) return false;
	// The name of the file is not relied on: key, stage and entry point stored inside must match
	// the request too.
	if (R.U64() != Out.Hash[0] || R.U64() != Out.Hash[1]) return false;
	if (R.U32() != (uint32)Out.Frequency || R.Str() != Out.EntryPointName) return false;
	FShaderReflection Reflection;
	const uint32 NumResources = R.U32();
	// Testing bOk in the loop stops a damaged count at the first short read instead of adding
	// empty records up to that count.
	for (uint32 I = 0; I < NumResources && R.bOk; ++I)
	{
		FShaderResourceBinding& B = Reflection.Resources.AddDefaulted_GetRef();
		B.Name = R.Str();
		B.Type = (EShaderResourceType)R.U32();
		B.Set = R.U32();
		B.Binding = R.U32();
	}
	const uint32 NumBuffers = R.U32();
	for (uint32 I = 0; I < NumBuffers && R.bOk; ++I)
	{
		FShaderUniformBufferLayout& UB = Reflection.UniformBuffers.AddDefaulted_GetRef();
		UB.Name = R.Str();
		UB.Binding = R.U32();
		UB.Size = R.U32();
		const uint32 NumMembers = R.U32();
		for (uint32 J = 0; J < NumMembers && R.bOk; ++J)
		{
			FShaderParameterMember& M = UB.Members.AddDefaulted_GetRef();
			M.Name = R.Str();
			M.Offset = R.U32();
			M.Size = R.U32();
			M.ElementSize = R.U32();
			M.ArrayStride = R.U32();
			M.NumElements = R.U32();
			// Three bytes in one word: base type lowest, then rows, then columns. A float3 has 3
			// rows and 1 column, which adds 0x00010300 to its type value.
			const uint32 Packed = R.U32();
			M.BaseType = (EShaderParameterBaseType)(Packed & 0xff);
			M.NumRows = (uint8)((Packed >> 8) & 0xff);
			M.NumColumns = (uint8)((Packed >> 16) & 0xff);
		}
	}
	for (uint32& G : Reflection.ThreadGroupSize) G = R.U32();
	const uint32 NumWords = R.U32();
	// The code must fill the rest of the file exactly. With 200 bytes read and 50 words announced,
	// the file has to be 400 bytes long; a truncated file or one with extra bytes is refused
	// before Code is resized.
	if (!R.bOk || NumWords == 0 || R.Pos + (size_t)NumWords * 4 != Data.size()) return false;
	Out.Code.resize(NumWords);
	R.Take(Out.Code.GetData(), (size_t)NumWords * 4);
	Out.Reflection = std::move(Reflection);
	return R.bOk;
}

// Builds the whole entry in memory, then puts it on disk. A failure here is only a warning,
// because the compile has already succeeded. A field added here must be read at the same place in
// LoadFromCache, together with a new CacheFormatVersion.
void FShaderCompiler::SaveToCache(const FString& Path, const FShaderCompilerOutput& Out) const
{
	FWriter W;
	W.Data.append("BFSC", 4);
	W.U32(CacheFormatVersion);
	W.U64(Out.Hash[0]);
	W.U64(Out.Hash[1]);
	W.U32((uint32)Out.Frequency);
	W.Str(Out.EntryPointName);
	W.U32((uint32)Out.Reflection.Resources.Num());
	for (const FShaderResourceBinding& B : Out.Reflection.Resources)
	{
		W.Str(B.Name);
		W.U32((uint32)B.Type);
		W.U32(B.Set);
		W.U32(B.Binding);
	}
	W.U32((uint32)Out.Reflection.UniformBuffers.Num());
	for (const FShaderUniformBufferLayout& UB : Out.Reflection.UniformBuffers)
	{
		W.Str(UB.Name);
		W.U32(UB.Binding);
		W.U32(UB.Size);
		W.U32((uint32)UB.Members.Num());
		for (const FShaderParameterMember& M : UB.Members)
		{
			W.Str(M.Name);
			W.U32(M.Offset);
			W.U32(M.Size);
			W.U32(M.ElementSize);
			W.U32(M.ArrayStride);
			W.U32(M.NumElements);
			W.U32((uint32)M.BaseType | ((uint32)M.NumRows << 8) | ((uint32)M.NumColumns << 16));
		}
	}
	for (uint32 G : Out.Reflection.ThreadGroupSize) W.U32(G);
	W.U32((uint32)Out.Code.Num());
	W.Data.append((const char*)Out.Code.GetData(), Out.Code.size() * 4);

	// Write beside, then rename: readers on other threads never see half a file.
	std::error_code Ec;
	// An error here is not handled on its own, since a missing directory makes the write below
	// fail and be reported.
	std::filesystem::create_directories(std::filesystem::path(*CacheDirectory), Ec);
	// Each thread has its own generator, so threads need no lock, and a random suffix keeps two
	// writers of the same key from sharing a temporary file.
	thread_local std::mt19937_64 Random(std::random_device{}());
	const std::string Temp = Path.ToStdString() + ".tmp" + std::to_string(Random());
	{
		// The enclosing block closes the stream before the rename, as some platforms refuse to
		// rename an open file.
		std::ofstream File(Temp, std::ios::binary | std::ios::trunc);
		File.write(W.Data.data(), (std::streamsize)W.Data.size());
		if (!File)
		{
			UE_LOG(LogShaderCompilers, Warning, "Cannot write the shader cache file %s", *Path);
			return;
		}
	}
	// Replaces an entry that another thread saved meanwhile; both were made from the same key.
	std::filesystem::rename(Temp, *Path, Ec);
	if (Ec)
	{
		// Removes the temporary file so that failed renames do not pile up in the cache directory.
		std::filesystem::remove(Temp, Ec);
		UE_LOG(LogShaderCompilers, Warning, "Cannot write the shader cache file %s", *Path);
	}
}
