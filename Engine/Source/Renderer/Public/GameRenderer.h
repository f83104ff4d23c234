#pragma once
#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "PostProcess/PostProcessCombineLUTs.h"
#include "SceneViewState.h"
#include <memory>

class FRHICommandList;
class FVulkanDevice;
class UEngine;
class UWorld;
struct FSlateWindowElementList;

// Renders the game viewport at the end of every frame, on the game thread
// after the frame's game work: the world's view from its camera through the
// renderer, then the viewport's widgets and the on-screen debug messages.
// The frame goes to a window (SDL2; -windowed, -fullscreen), to numbered PNG
// files (-dumpframes=DIR), or nowhere (-RenderOffscreen). -ResX= and -ResY=
// and the console command "r.SetRes WxH[f|w]" set the size; -nullrhi renders nothing.
class FGameRenderer
{
public:
	static FGameRenderer& Get();

	// From the command line; false (logged) when no device can be made.
	bool Startup();
	void Shutdown();
	bool IsRunning() const { return Device != nullptr; }

	// Game thread, at the end of the frame.
	void RenderFrame(UEngine* Engine);
	// Window events to the input module and exit requests; game thread.
	void PumpWindowEvents();

	// Size of the rendered frames.
	FIntPoint GetResolution() const { return Resolution; }
	void SetResolution(FIntPoint InResolution, int32 WindowMode = -1);
	bool HasWindow() const;
	// The last frame, RGBA8 with sRGB-encoded values, rows from the top
	// (read back only when a window or dumps need it, or when asked).
	const TArray<uint8>& GetLastFrame() const { return LastFrame; }
	void SetReadbackEveryFrame(bool bValue) { bReadbackEveryFrame = bValue; }
	uint64 GetFramesRendered() const { return FramesRendered; }
	ELUTSource GetLastLUTSource() const { return LastLUTSource; }
	bool WasLastTonemapFromExtension() const { return bLastTonemapFromExtension; }
	FSceneViewState& GetViewState() { return ViewState; }
	FVulkanDevice* GetDevice() const { return Device.get(); }

	// Rasterises a draw list into a straight-alpha RGBA8 image (sRGB values).
	static void RasterizeUI(const FSlateWindowElementList& Elements, FIntPoint Size, TArray<uint8>& OutPixels);

private:
	FGameRenderer();
	~FGameRenderer();
	void OpenWindow();
	void CloseWindow();
	// Draws the last frame in the window; false when nothing was shown.
	bool Present();
	void DumpFrame();

	TUniquePtr<FVulkanDevice> Device;
	// One list for every frame: it records, submits and waits each frame.
	TUniquePtr<FRHICommandList> CommandList;
	FIntPoint Resolution = FIntPoint(1920, 1080);
	int32 WindowMode = 0; // 0: none, 1: windowed, 2: fullscreen
	bool bWantWindow = false;
	FString DumpDirectory;
	bool bReadbackEveryFrame = false;
	TArray<uint8> LastFrame;
	uint64 FramesRendered = 0;
	ELUTSource LastLUTSource = ELUTSource::Own;
	bool bLastTonemapFromExtension = false;
	FSceneViewState ViewState;
	TRefCountPtr<IPooledRenderTarget> UITexture;
	const UWorld* LastWorld = nullptr;
	struct FWindow;
	std::unique_ptr<FWindow> Window;
};
