/*
 * Drives one game frame from world to screen: it finds a viewpoint, renders the scene through a
 * render graph, composites a UI drawn on the CPU, then shows the image in an SDL window or writes
 * it as a PNG. Startup must have made the device before RenderFrame does anything, and Shutdown
 * releases what depends on that device before the device itself. LastFrame links the last steps:
 * RenderFrame fills it by readback, and Present and DumpFrame read it as tightly packed RGBA rows
 * of the current Resolution. A missing window is not an error, as rendering goes on off-screen.
 */
#include "GameRenderer.h"
#include "BitmapFont.h"
#include "Camera/CameraActor.h"
#include "Camera/CameraComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "EngineTrace.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "InputKeyState.h"
#include "Misc/App.h"
#include "Misc/CommandLine.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "MovieSceneWorldSubsystem.h"
#include "PostProcess/PostProcessPasses.h"
#include "RenderGraphBuilder.h"
#include "ScenePass.h"
#include "SceneRenderer.h"
#include "SceneViewFamily.h"
#include "Slate/ViewportWidgetPainter.h"
#include "VulkanDevice.h"
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <png.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

DEFINE_LOG_CATEGORY_STATIC(LogRenderer, Log, All);

namespace
{
// RenderFrame reads this once per frame and hands it to both the family and the view, so a change
// applies from the next frame.
TAutoConsoleVariable<int32> CVarPreferCompute(TEXT("r.PostProcessing.PreferCompute"), 1,
	TEXT("1: post-processing runs as compute passes; 0: as raster passes."));

// "1920x1080", "1920x1080f", "1280x720w": size and window mode (-1 unchanged, 1 windowed, 2 fullscreen).
bool ParseResolution(const FString& Text, FIntPoint& OutSize, int32& OutMode)
{
	int W = 0, H = 0;
	char Mode = 0;
	// sscanf returns how many items it converted: "1920x1080" gives 2 and "1920x1080f" gives 3. %c
	// takes a single character and the rest is ignored, so "1280x720window" also means windowed.
	const int N = std::sscanf(*Text, "%dx%d%c", &W, &H, &Mode);
	if (N < 2 || W <= 0 || H <= 0 || W > 16384 || H > 16384) return false;
	OutSize = FIntPoint(W, H);
	// An unknown letter becomes -2 and fails the parse. OutSize has been written by then, so
	// callers must ignore both outputs when this returns false.
	OutMode = N == 3 ? (Mode == 'f' || Mode == 'F' ? 2 : (Mode == 'w' || Mode == 'W' ? 1 : -2)) : -1;
	return OutMode != -2;
}

FAutoConsoleCommand GSetResCommand(TEXT("r.SetRes"), TEXT("r.SetRes WxH[f|w]: the frame size, optionally fullscreen (f) or windowed (w)."),
	FConsoleCommandWithArgsDelegate::CreateLambda([](const TArray<FString>& Args)
	{
		FIntPoint Size;
		int32 Mode = -1;
		if (Args.IsEmpty() || !ParseResolution(Args[0], Size, Mode))
		{
			UE_LOG(LogRenderer, Warning, "r.SetRes: '%s' is not WxH[f|w]", Args.IsEmpty() ? "" : *Args[0]);
			return;
		}
		// A Mode of -1 passes through, and SetResolution then keeps the current window mode.
		FGameRenderer::Get().SetResolution(Size, Mode);
	}));

// Keys with no mapping return EKeys::Invalid, which PumpWindowEvents drops.
FKey KeyFromSDL(SDL_Keycode Code)
{
	switch (Code)
	{
	case SDLK_ESCAPE: return EKeys::Escape;
	case SDLK_SPACE: return EKeys::SpaceBar;
	case SDLK_RETURN: return EKeys::Enter;
	case SDLK_TAB: return EKeys::Tab;
	case SDLK_BACKSPACE: return EKeys::BackSpace;
	case SDLK_LEFT: return EKeys::Left;
	case SDLK_RIGHT: return EKeys::Right;
	case SDLK_UP: return EKeys::Up;
	case SDLK_DOWN: return EKeys::Down;
	case SDLK_LSHIFT: return EKeys::LeftShift;
	case SDLK_LCTRL: return EKeys::LeftControl;
	case SDLK_LALT: return EKeys::LeftAlt;
	case SDLK_F1: return EKeys::F1;
	default: break;
	}
	// SDL key codes for letters and digits are their ASCII values, letters in lower case. SDLK_c
	// becomes 'A' + 2, the key "C", while digits use words, so SDLK_7 becomes "Seven".
	if ((Code >= SDLK_a && Code <= SDLK_z) || (Code >= SDLK_0 && Code <= SDLK_9))
	{
		static const char* const Digits[] = {"Zero", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
		if (Code >= SDLK_0 && Code <= SDLK_9) return FKey(Digits[Code - SDLK_0]);
		const char Name[2] = {(char)('A' + (Code - SDLK_a)), 0};
		return FKey(Name);
	}
	return EKeys::Invalid;
}

uint8 ToSrgb8(float Linear)
{
	Linear = std::clamp(Linear, 0.0f, 1.0f);
	const float S = Linear <= 0.0031308f ? Linear * 12.92f : 1.055f * std::pow(Linear, 1.0f / 2.4f) - 0.055f;
	return (uint8)std::lround(S * 255.0f);
}

// The defaults are the view used when there is no world, or no camera or view target in it: behind
// the origin on X, raised, and pitched 10 degrees down.
struct FViewPoint
{
	FVector Location = FVector(-600.0, 0.0, 200.0);
	FRotator Rotation = FRotator(-10.0, 0.0, 0.0);
	float FOV = 90.0f;
};

// Camera must not be null; each caller in FindViewPoint tests it first.
FViewPoint FromCamera(const UCameraComponent* Camera)
{
	FViewPoint V;
	V.Location = Camera->GetComponentLocation();
	V.Rotation = Camera->GetComponentRotation();
	V.FOV = Camera->FieldOfView;
	return V;
}

// The sequence's camera cut, else the first player controller's view
// target (its camera, else its transform), else the first camera actor.
FViewPoint FindViewPoint(UWorld* World)
{
	if (!World) return FViewPoint();
	if (UMovieSceneWorldSubsystem* Sequences = World->GetSubsystem<UMovieSceneWorldSubsystem>())
		if (UCameraComponent* Camera = Sequences->GetActiveCameraComponent(); IsValid(Camera)) return FromCamera(Camera);
	AActor* Target = nullptr;
	if (APlayerController* PC = World->GetFirstPlayerController(); IsValid(PC)) Target = PC->GetViewTarget();
	// A controller can be its own view target. That case is skipped, so the search goes on to a
	// placed camera instead of using the controller's transform.
	if (IsValid(Target) && Target != World->GetFirstPlayerController())
	{
		if (UCameraComponent* Camera = Target->FindComponentByClass<UCameraComponent>()) return FromCamera(Camera);
		// A target without a camera gives its position and rotation, and the FOV keeps its default
		// of 90.
		FViewPoint V;
		V.Location = Target->GetActorLocation();
		V.Rotation = Target->GetActorRotation();
		return V;
	}
	FViewPoint Found;
	bool bFound = false;
	World->ForEachActor([&](AActor* Actor) {
		// The callback has no way to end the walk, so the flag turns the remaining calls into
		// no-ops and the first camera wins.
		if (bFound) return;
		if (const ACameraActor* CameraActor = Cast<ACameraActor>(Actor); CameraActor && CameraActor->GetCameraComponent())
		{
			Found = FromCamera(CameraActor->GetCameraComponent());
			bFound = true;
		}
	});
	return Found;
}

// The Vulkan loader unloads the driver, its libraries and the layers with
// the last instance (SDL its video libraries at quit), which leaves their
// static allocations unreachable, reported as leaks by sanitizers at exit.
// The libraries loaded by then stay mapped until the process ends.
void KeepLoadedLibrariesResident()
{
	// RTLD_NOLOAD loads nothing new; together with RTLD_NODELETE it marks a library that is
	// already mapped as never to be unmapped. The main program reports an empty name and is
	// skipped. Returning 0 keeps the iteration going.
	dl_iterate_phdr([](dl_phdr_info* Info, size_t, void*) {
		if (Info->dlpi_name && Info->dlpi_name[0]) dlopen(Info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
		return 0;
	}, nullptr);
}

// Pixels holds Width * Height RGBA texels of 8 bits, rows from top to bottom without padding.
// Returns false on any failure, which may leave a partial file behind.
bool WritePng(const FString& Path, const uint8* Pixels, int32 Width, int32 Height)
{
	FILE* File = std::fopen(*Path, "wb");
	if (!File) return false;
	png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
	// libpng reports an error by jumping back to this setjmp, so a failure in any png call below
	// arrives in this branch, which frees the structs and closes the file.
	// png_destroy_write_struct accepts null, so the branch also serves a failed creation.
	if (!Png || !Info || setjmp(png_jmpbuf(Png)))
	{
		png_destroy_write_struct(&Png, &Info);
		std::fclose(File);
		return false;
	}
	png_init_io(Png, File);
	png_set_IHDR(Png, Info, (png_uint_32)Width, (png_uint_32)Height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
	             PNG_FILTER_TYPE_DEFAULT);
	png_set_sRGB(Png, Info, PNG_sRGB_INTENT_PERCEPTUAL);
	png_write_info(Png, Info);
	// The size_t cast makes the row offset 64-bit, so a large image does not overflow int32.
	for (int32 Y = 0; Y < Height; ++Y) png_write_row(Png, const_cast<png_bytep>(Pixels + (size_t)Y * Width * 4));
	png_write_end(Png, nullptr);
	png_destroy_write_struct(&Png, &Info);
	// Buffered data may reach the disk only at fclose, so a full disk can first show here; that is
	// why its result is the return value.
	return std::fclose(File) == 0;
}
}

// Raw SDL handles without a destructor. CloseWindow must destroy them, as resetting the owning
// pointer alone would not.
struct FGameRenderer::FWindow
{
	SDL_Window* Window = nullptr;
	SDL_Renderer* Renderer = nullptr;
	SDL_Texture* Texture = nullptr;
	// The size Texture was created with. Present compares it with Resolution to know when to make
	// a new one.
	FIntPoint TextureSize = FIntPoint(0, 0);
};

FGameRenderer& FGameRenderer::Get()
{
	static FGameRenderer Renderer;
	return Renderer;
}

// Defaulted here, where FWindow is a complete type, because destroying the owned FWindow needs its
// full definition.
FGameRenderer::FGameRenderer() = default;
FGameRenderer::~FGameRenderer() = default;

bool FGameRenderer::HasWindow() const { return Window && Window->Window; }

// Returns true when a device exists, also on a repeated call, and false with -nullrhi or when no
// device can be made. After false, RenderFrame and Shutdown do nothing.
bool FGameRenderer::Startup()
{
	if (Device) return true;
	const TCHAR* Cmd = FCommandLine::Get();
	if (FParse::Param(Cmd, "nullrhi")) return false;
	int32 X = 0, Y = 0;
	// A missing, zero or negative value leaves the resolution as it was.
	if (FParse::Value(Cmd, "ResX=", X) && X > 0) Resolution.X = X;
	if (FParse::Value(Cmd, "ResY=", Y) && Y > 0) Resolution.Y = Y;
	bWantWindow = !FParse::Param(Cmd, "RenderOffscreen");
	WindowMode = FParse::Param(Cmd, "fullscreen") ? 2 : 1;
	// Cleared first, so a start after Shutdown does not inherit the folder of the run before.
	DumpDirectory.Empty();
	FString Dump;
	if (FParse::Value(Cmd, "dumpframes=", Dump) && !Dump.IsEmpty())
	{
		std::error_code Ec;
		// The error_code overload reports failure without throwing, and a folder that already
		// exists is not an error.
		std::filesystem::create_directories(*Dump, Ec);
		if (Ec) UE_LOG(LogRenderer, Error, "-dumpframes=%s: the folder cannot be made (%s); no frames are written", *Dump, Ec.message().c_str());
		else DumpDirectory = Dump;
	}
	FVulkanDeviceCreateInfo Info;
	Info.PipelineCachePath = FPaths::Combine(FPaths::ProjectSavedDir(), "PipelineCache.bin");
	Device = FVulkanDevice::Create(Info);
	if (!Device)
	{
		UE_LOG(LogRenderer, Error, "No Vulkan device: the game renders nothing");
		return false;
	}
	UE_LOG(LogRenderer, Display, "Rendering %dx%d on %s%s%s", Resolution.X, Resolution.Y, Device->GetDeviceName(), bWantWindow ? ", in a window" : ", off-screen",
	       DumpDirectory.IsEmpty() ? "" : *(", dumping frames to " + DumpDirectory));
	FramesRendered = 0;
	ViewState = FSceneViewState();
	LastWorld = nullptr;
	// The result is not checked, as a failed window leaves HasWindow false and the frame path
	// still works.
	if (bWantWindow) OpenWindow();
	// Must come after the device and the window are made, since it pins just the libraries loaded
	// at that moment.
	KeepLoadedLibrariesResident();
	return true;
}

// The order matters: the command list, UI texture, view state and shaders let go of their GPU
// objects while the device still exists. The pool is emptied after the view state and UI texture
// drop their references, so those targets count as unused by then. The pipeline cache is saved
// last, just before the device goes.
void FGameRenderer::Shutdown()
{
	if (!Device) return;
	CloseWindow();
	CommandList.reset();
	UITexture = nullptr;
	ViewState = FSceneViewState();
	FScenePassShaders::Reset();
	GRenderTargetPool.FreeUnusedResources();
	Device->SavePipelineCache();
	Device.reset();
	LastFrame.Empty();
	LastWorld = nullptr;
}

// Nothing on the GPU is resized here. The next RenderFrame creates its output at the new
// Resolution, and the UI and window textures are remade when their sizes no longer match.
void FGameRenderer::SetResolution(FIntPoint InResolution, int32 InWindowMode)
{
	Resolution = InResolution;
	if (InWindowMode > 0) WindowMode = InWindowMode;
	if (HasWindow())
	{
		SDL_SetWindowFullscreen(Window->Window, WindowMode == 2 ? SDL_WINDOW_FULLSCREEN : 0);
		SDL_SetWindowSize(Window->Window, Resolution.X, Resolution.Y);
	}
	UE_LOG(LogRenderer, Display, "Frame size %dx%d%s", Resolution.X, Resolution.Y, WindowMode == 2 ? " (fullscreen)" : "");
}

void FGameRenderer::OpenWindow()
{
	// Returns before Window exists, so CloseWindow will not call SDL_QuitSubSystem for an init
	// that failed.
	if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
	{
		UE_LOG(LogRenderer, Warning, "No window (%s): rendering off-screen", SDL_GetError());
		return;
	}
	Window = std::make_unique<FWindow>();
	Window->Window = SDL_CreateWindow(FApp::GetProjectName(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Resolution.X, Resolution.Y,
	                                  WindowMode == 2 ? SDL_WINDOW_FULLSCREEN : 0);
	if (Window->Window) Window->Renderer = SDL_CreateRenderer(Window->Window, -1, 0);
	if (!Window->Window || !Window->Renderer)
	{
		// SDL_GetError is read before CloseWindow, whose own SDL calls could replace the message.
		// CloseWindow copes with a half-made window by testing each handle.
		UE_LOG(LogRenderer, Warning, "No window (%s): rendering off-screen", SDL_GetError());
		CloseWindow();
		return;
	}
	int W = 0, H = 0;
	// Asks SDL for the size, since the window system may not grant the one requested; the trace
	// event records what was given.
	SDL_GetWindowSize(Window->Window, &W, &H);
	FEngineTrace::Event("WindowOpened", {{"width", W}, {"height", H}, {"fullscreen", WindowMode == 2}});
}

// Destroys in the order texture, renderer, window, because a renderer frees its own textures and
// the texture handle would otherwise dangle. A non-null Window means the video subsystem was
// initialised once, so one quit balances it.
void FGameRenderer::CloseWindow()
{
	if (!Window) return;
	if (Window->Texture) SDL_DestroyTexture(Window->Texture);
	if (Window->Renderer) SDL_DestroyRenderer(Window->Renderer);
	if (Window->Window) SDL_DestroyWindow(Window->Window);
	Window.reset();
	SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Drains the SDL queue once per frame, at the end of RenderFrame, so keys queued here reach the
// game after the frame just shown.
void FGameRenderer::PumpWindowEvents()
{
	if (!HasWindow()) return;
	SDL_Event Event;
	while (SDL_PollEvent(&Event))
	{
		// Closing the last window makes SDL send both events, so one click can request the exit
		// twice.
		if (Event.type == SDL_QUIT || (Event.type == SDL_WINDOWEVENT && Event.window.event == SDL_WINDOWEVENT_CLOSE))
			RequestEngineExit("the window was closed");
		else if ((Event.type == SDL_KEYDOWN || Event.type == SDL_KEYUP) && !Event.key.repeat)
		{
			const FKey Key = KeyFromSDL(Event.key.keysym.sym);
			if (Key.IsValid()) FInputKeyState::Get().QueueKeyEvent(Key, Event.type == SDL_KEYDOWN);
		}
	}
}

// Returns true when the frame reached the window. LastFrame must match Resolution, because the
// upload reads Resolution.X * 4 bytes per row; RenderFrame guarantees this by calling right after
// the readback.
bool FGameRenderer::Present()
{
	if (!HasWindow() || LastFrame.IsEmpty()) return false;
	if (!Window->Texture || Window->TextureSize != Resolution)
	{
		if (Window->Texture) SDL_DestroyTexture(Window->Texture);
		// SDL's ABGR8888 names a packed 32-bit value, which lies in memory as R, G, B, A on
		// little-endian machines, the byte order of PF_R8G8B8A8. If creation fails, Texture stays
		// null and the next frame tries again.
		Window->Texture = SDL_CreateTexture(Window->Renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, Resolution.X, Resolution.Y);
		Window->TextureSize = Resolution;
	}
	if (!Window->Texture || SDL_UpdateTexture(Window->Texture, nullptr, LastFrame.GetData(), Resolution.X * 4) != 0) return false;
	SDL_RenderClear(Window->Renderer);
	// Null rectangles stretch the whole texture over the whole window, so a window of another size
	// is still filled.
	if (SDL_RenderCopy(Window->Renderer, Window->Texture, nullptr, nullptr) != 0) return false;
	SDL_RenderPresent(Window->Renderer);
	return true;
}

void FGameRenderer::DumpFrame()
{
	if (DumpDirectory.IsEmpty() || LastFrame.IsEmpty()) return;
	// RenderFrame has already advanced the counter, so the first file is frame_000001.png.
	const FString Path = FPaths::Combine(DumpDirectory, FString::Printf("frame_%06llu.png", (unsigned long long)FramesRendered));
	if (!WritePng(Path, LastFrame.GetData(), Resolution.X, Resolution.Y)) UE_LOG(LogRenderer, Error, "Cannot write %s", *Path);
}

// Draws the elements in list order, later ones on top, into a transparent RGBA image with straight
// alpha, which RenderFrame uploads and composites over the scene.
void FGameRenderer::RasterizeUI(const FSlateWindowElementList& Elements, FIntPoint Size, TArray<uint8>& Out)
{
	Out.assign((size_t)Size.X * Size.Y * 4, 0);
	// Source-over with straight alpha, mixing the sRGB-encoded bytes. White at alpha 0.5 on an
	// empty pixel gives OutA = 0.5, colour 255 * 0.5 / 0.5 = 255 and alpha 128: dividing by OutA
	// keeps the colour from darkening. The bounds test lets text run off the edges without
	// clipping by the caller.
	auto Blend = [&](int32 X, int32 Y, const FLinearColor& C)
	{
		if (X < 0 || Y < 0 || X >= Size.X || Y >= Size.Y || C.A <= 0.0f) return;
		uint8* P = &Out[((size_t)Y * Size.X + X) * 4];
		const float A = std::clamp(C.A, 0.0f, 1.0f);
		const float DstA = P[3] / 255.0f;
		const float OutA = A + DstA * (1.0f - A);
		const uint8 Src[3] = {ToSrgb8(C.R), ToSrgb8(C.G), ToSrgb8(C.B)};
		for (int32 I = 0; I < 3; ++I)
			P[I] = (uint8)std::lround((Src[I] * A + P[I] * DstA * (1.0f - A)) / std::max(OutA, 1e-6f));
		P[3] = (uint8)std::lround(OutA * 255.0f);
	};
	for (const FSlateDrawElement& E : Elements.GetDrawElements())
	{
		if (E.ElementType == FSlateDrawElement::EElementType::Box)
		{
			// Rounds outwards, so partly covered pixels are filled completely: X = 10.3 with width
			// 5 covers columns 10 to 15. The loops are clamped to the image, so a huge box costs
			// no more than a full-screen one.
			const int32 X0 = (int32)std::floor(E.Position.X), Y0 = (int32)std::floor(E.Position.Y);
			const int32 X1 = (int32)std::ceil(E.Position.X + E.Size.X), Y1 = (int32)std::ceil(E.Position.Y + E.Size.Y);
			for (int32 Y = std::max(0, Y0); Y < std::min(Size.Y, Y1); ++Y)
				for (int32 X = std::max(0, X0); X < std::min(Size.X, X1); ++X) Blend(X, Y, E.Tint);
			continue;
		}
		const int32 Scale = FBitmapFont::ScaleForFontSize(E.FontSize);
		int32 PenX = (int32)std::floor(E.Position.X), PenY = (int32)std::floor(E.Position.Y);
		const int32 LineStart = PenX;
		for (const char C : E.Text.ToStdString())
		{
			// A new line returns to the start column and moves down by the glyph height plus two
			// rows, both scaled.
			if (C == '\n') { PenX = LineStart; PenY += (FBitmapFont::GlyphHeight + 2) * Scale; continue; }
			const uint8* Glyph = FBitmapFont::GetGlyph(C);
			// Each glyph row is a bit mask with its leftmost column in the highest used bit: for a
			// width of 5, column 0 would test bit 4. Every set bit becomes a Scale x Scale block.
			for (int32 Row = 0; Row < FBitmapFont::GlyphHeight; ++Row)
				for (int32 Col = 0; Col < FBitmapFont::GlyphWidth; ++Col)
					if (Glyph[Row] & (1 << (FBitmapFont::GlyphWidth - 1 - Col)))
						for (int32 SY = 0; SY < Scale; ++SY)
							for (int32 SX = 0; SX < Scale; ++SX) Blend(PenX + Col * Scale + SX, PenY + Row * Scale + SY, E.Tint);
			PenX += FBitmapFont::Advance * Scale;
		}
	}
}

// Records and executes one frame. World may be null: time is then zero and the default viewpoint
// is used, but a frame is still rendered.
void FGameRenderer::RenderFrame(UEngine* Engine)
{
	if (!Device || !Engine) return;
	UGameViewportClient* Viewport = Engine->GameViewport.Get();
	UWorld* World = Viewport && Viewport->GetWorld() ? Viewport->GetWorld() : Engine->GetCurrentPlayWorld();
	if (Viewport) Viewport->SetViewportSize(Resolution);
	if (World != LastWorld)
	{
		// A new world starts the view afresh: no kept LUT, exposure or history.
		ViewState = FSceneViewState();
		LastWorld = World;
	}

	FSceneViewFamily::ConstructionValues Values(World, FEngineShowFlags());
	Values.Time = World ? World->GetTimeSeconds() : 0.0;
	Values.DeltaTime = World ? World->GetDeltaSeconds() : 0.0f;
	Values.FrameNumber = FramesRendered;
	FSceneViewFamilyContext Family(Values);
	Family.bUseComputePostProcessing = CVarPreferCompute.GetValueOnRenderThread() != 0;
	const FViewPoint ViewPoint = FindViewPoint(World);
	FSceneView::FInitOptions Options;
	Options.ViewFamily = &Family;
	Options.SceneViewStateInterface = &ViewState;
	Options.ViewRect = FIntRect(FIntPoint::ZeroValue, Resolution);
	Options.ViewOrigin = ViewPoint.Location;
	Options.ViewRotation = ViewPoint.Rotation;
	Options.FOV = ViewPoint.FOV;
	FViewInfo* View = new FViewInfo(Options);
	View->bUseComputePasses = Family.bUseComputePostProcessing;
	View->StartFinalPostprocessSettings();
	View->EndFinalPostprocessSettings();
	// Read after EndFinalPostprocessSettings, once the settings are final, so the grain texture is
	// fetched only when grain is in use.
	if (View->FinalPostProcessSettings.FilmGrainIntensity > 0.0f) View->FilmGrainTexture = FSceneRenderer::GetFilmGrainTexture();
	Family.Views.Add(View);
	// Must precede Render, as the LUT stage asks Family.ViewExtensions for its callbacks.
	FSceneRenderer::GatherViewExtensions(Family);
	const FSceneDescription Scene = FSceneDescription::Gather(World);

	FSlateWindowElementList UI;
	// Widgets go in before the debug messages, which are therefore drawn over them.
	if (Viewport) FViewportWidgetPainter::Paint(*Viewport, UI);
	if (UEngine::AreOnScreenDebugMessagesShown())
	{
		float Y = 8.0f;
		for (const UEngine::FScreenMessageString& M : Engine->GetOnScreenDebugMessages())
		{
			const FLinearColor Color(M.DisplayColor.R / 255.0f, M.DisplayColor.G / 255.0f, M.DisplayColor.B / 255.0f, M.DisplayColor.A / 255.0f);
			const float FontSize = 16.0f * (float)M.TextScale.Y;
			UI.AddText(FVector2D(8.0, Y), FVector2D(0.0, FontSize), M.ScreenMessage, FontSize, Color);
			// At a text scale of 1 the font size is 16 and the step 20, so lines start at Y = 8,
			// 28, 48.
			Y += FontSize * 1.25f;
		}
	}

	TRefCountPtr<IPooledRenderTarget> Output;
	FSceneRenderStats Stats;
	{
		if (!CommandList) CommandList = MakeUnique<FRHICommandList>(*Device);
		FRDGBuilder GraphBuilder(*CommandList, RDG_EVENT_NAME("Frame %llu", (unsigned long long)FramesRendered));
		// Carries both the UAV and the render target flag, so compute and raster passes can each
		// write it.
		FRDGTextureRef OutputTexture = GraphBuilder.CreateTexture(FRDGTextureDesc::Create2D(Resolution, PF_R8G8B8A8, FClearValueBinding::Black,
			TexCreate_UAV | TexCreate_RenderTargetable | TexCreate_ShaderResource), "Output");
		Stats = FSceneRenderer::Render(GraphBuilder, Family, Scene, OutputTexture);
		if (UI.Num() > 0)
		{
			TArray<uint8> Pixels;
			RasterizeUI(UI, Resolution, Pixels);
			if (!UITexture || UITexture->GetDesc().SizeX != Resolution.X || UITexture->GetDesc().SizeY != Resolution.Y)
			{
				// The old texture is released first. If the new one cannot be made, UITexture
				// stays null and this frame goes out without its UI.
				UITexture = nullptr;
				FTextureRHIRef Texture = Device->CreateTexture(FRHITextureDesc::Create2D(Resolution.X, Resolution.Y, PF_R8G8B8A8, TexCreate_ShaderResource));
				if (Texture) UITexture = CreateRenderTarget(Texture, "UI");
			}
			// The upload goes directly to the device, while the pass is just recorded, so the
			// pixels are submitted before Execute runs the composite.
			if (UITexture && Device->UploadTexture(UITexture->GetRHI(), Pixels.GetData(), Pixels.size()))
				AddCompositeUIPass(GraphBuilder, View->ShaderMap, GraphBuilder.RegisterExternalTexture(UITexture, "UI"), OutputTexture);
		}
		// Output is filled by Execute and keeps the texture alive after the graph is gone, for the
		// readback below.
		GraphBuilder.QueueTextureExtraction(OutputTexture, &Output);
		GraphBuilder.Execute();
	}
	LastLUTSource = Stats.LUTSource;
	bLastTonemapFromExtension = Stats.bTonemapFromExtension;
	++FramesRendered;
	bool bPresented = false;
	// The copy back to the CPU is made only when a window, a dump folder or bReadbackEveryFrame
	// wants it; otherwise LastFrame keeps its old content.
	if ((HasWindow() || !DumpDirectory.IsEmpty() || bReadbackEveryFrame) && Output && Output->GetRHI())
	{
		LastFrame = Device->ReadbackTexture(Output->GetRHI());
		bPresented = Present();
		DumpFrame();
	}
	// Indexed by the value of ELUTSource, so the names must stay in the order of that enum.
	static const char* const LUTNames[] = {"own", "extension", "kept"};
	FEngineTrace::Event("FrameRendered", {{"lut", LUTNames[(int32)Stats.LUTSource]}, {"tonemap", Stats.bTonemapFromExtension ? "extension" : "own"},
	                                      {"width", Resolution.X}, {"height", Resolution.Y}, {"presented", bPresented}});
	PumpWindowEvents();
}
