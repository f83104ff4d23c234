// The bundled show in a window on a private X server: the real executable runs
// windowed at a small size in fixed step to the show's own Quit step, while the
// test grabs the window's pixels from the server. The run's trace tells what
// was shown and presented when; the grabs tell that it reached the screen.
#include <gtest/gtest.h>
#include "ShowRun.h"
#include "TestTempDir.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <cerrno>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{
using FJson = nlohmann::json;
constexpr int Width = 320, Height = 180;
// The window's title: the project's name.
constexpr const char* WindowName = "brinefold";

// Output and errors go to LogFile; other open descriptors are inherited. The
// child is killed if the test ends first, so no server or show outlives it.
pid_t Spawn(const std::vector<std::string>& Args, const std::vector<std::string>& Env, const std::string& LogFile, int& OutError)
{
	std::vector<char*> Argv, Envp;
	for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
	Argv.push_back(nullptr);
	for (const std::string& E : Env) Envp.push_back(const_cast<char*>(E.c_str()));
	Envp.push_back(nullptr);
	int Report[2];
	if (pipe2(Report, O_CLOEXEC) != 0) { OutError = errno; return -1; }
	const pid_t Parent = getpid();
	const pid_t Pid = fork();
	if (Pid == 0)
	{
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		if (getppid() != Parent) _exit(127);
		const int Log = open(LogFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
		if (Log >= 0) { dup2(Log, STDOUT_FILENO); dup2(Log, STDERR_FILENO); }
		execvpe(Argv[0], Argv.data(), Envp.data());
		const int Error = errno;
		(void)!write(Report[1], &Error, sizeof(Error));
		_exit(127);
	}
	close(Report[1]);
	OutError = Pid < 0 ? errno : 0;
	// The pipe closes at a successful exec; otherwise it carries the reason.
	if (Pid > 0 && read(Report[0], &OutError, sizeof(OutError)) == sizeof(OutError)) waitpid(Pid, nullptr, 0);
	close(Report[0]);
	return OutError == 0 ? Pid : -1;
}

// This process's environment, with DISPLAY set when one is given.
std::vector<std::string> Environment(const std::string& Display = "")
{
	std::vector<std::string> Env;
	for (char** E = environ; *E; ++E)
		if (Display.empty() || std::strncmp(*E, "DISPLAY=", 8) != 0) Env.push_back(*E);
	if (!Display.empty()) Env.push_back("DISPLAY=" + Display);
	return Env;
}

// Xvfb on a free display (it writes the display's number when it is ready),
// with a black root so that only the window draws anything.
class FXServer
{
public:
	explicit FXServer(const std::string& LogFile)
	{
		int Fds[2];
		if (pipe(Fds) != 0) { Error = "no pipe"; return; }
		fcntl(Fds[0], F_SETFD, FD_CLOEXEC);
		int SpawnError = 0;
		Pid = Spawn({"Xvfb", "-displayfd", std::to_string(Fds[1]), "-screen", "0", "640x360x24", "-nolisten", "tcp", "-br"},
		            Environment(), LogFile, SpawnError);
		close(Fds[1]);
		if (Pid < 0)
		{
			Error = std::string("Xvfb cannot be started (") + std::strerror(SpawnError) + "); Scripts/setup.sh installs it";
			close(Fds[0]);
			return;
		}
		std::string Number;
		pollfd P{Fds[0], POLLIN, 0};
		char C = 0;
		while (poll(&P, 1, 20000) == 1 && read(Fds[0], &C, 1) == 1 && C != '\n') Number += C;
		close(Fds[0]);
		if (Number.empty()) Error = "Xvfb gave no display:\n" + ReadText(LogFile);
		else Display = ":" + Number;
	}
	~FXServer()
	{
		if (Pid <= 0) return;
		kill(Pid, SIGTERM);
		waitpid(Pid, nullptr, 0);
	}
	std::string Display, Error;

private:
	pid_t Pid = -1;
};

struct FGrab
{
	// The frame last written to the trace when the grab was taken.
	int64_t Frame = -1;
	int Width = 0, Height = 0;
	bool bBlank = true;
	uint64_t Hash = 0;
};

Window FindWindow(::Display* X, Window Parent)
{
	char* Name = nullptr;
	if (XFetchName(X, Parent, &Name) && Name)
	{
		const bool bMatch = std::strcmp(Name, WindowName) == 0;
		XFree(Name);
		if (bMatch) return Parent;
	}
	Window Root = 0, Up = 0, *Children = nullptr;
	unsigned int Count = 0;
	Window Found = 0;
	if (XQueryTree(X, Parent, &Root, &Up, &Children, &Count))
	{
		for (unsigned int I = 0; I < Count && !Found; ++I) Found = FindWindow(X, Children[I]);
		if (Children) XFree(Children);
	}
	return Found;
}

// The window's pixels as the server holds them, once it is mapped.
std::optional<FGrab> GrabWindow(::Display* X)
{
	const Window W = FindWindow(X, DefaultRootWindow(X));
	XWindowAttributes Attributes;
	if (!W || !XGetWindowAttributes(X, W, &Attributes) || Attributes.map_state != IsViewable) return std::nullopt;
	XImage* Image = XGetImage(X, W, 0, 0, Attributes.width, Attributes.height, AllPlanes, ZPixmap);
	if (!Image) return std::nullopt;
	FGrab Grab;
	Grab.Width = Attributes.width;
	Grab.Height = Attributes.height;
	Grab.Hash = 1469598103934665603ull;
	const unsigned long First = XGetPixel(Image, 0, 0);
	for (int Y = 0; Y < Image->height; ++Y)
		for (int Px = 0; Px < Image->width; ++Px)
		{
			const unsigned long V = XGetPixel(Image, Px, Y) & 0xFFFFFF;
			if (V != (First & 0xFFFFFF)) Grab.bBlank = false;
			Grab.Hash = (Grab.Hash ^ V) * 1099511628211ull;
		}
	XDestroyImage(Image);
	return Grab;
}

// The frame of the trace's last complete line so far.
int64_t LastTracedFrame(const std::string& TraceFile)
{
	std::ifstream In(TraceFile, std::ios::binary | std::ios::ate);
	const std::streamoff Size = In ? (std::streamoff)In.tellg() : 0;
	if (Size <= 0) return -1;
	const std::streamoff From = std::max<std::streamoff>(0, Size - 4096);
	std::string Tail(Size - From, '\0');
	In.seekg(From);
	In.read(Tail.data(), (std::streamsize)Tail.size());
	const size_t End = Tail.rfind('\n');
	if (End == std::string::npos) return -1;
	const size_t Begin = Tail.rfind('\n', End - 1);
	const FJson Line = FJson::parse(Tail.substr(Begin == std::string::npos ? 0 : Begin + 1, End - (Begin == std::string::npos ? 0 : Begin + 1)), nullptr, false);
	return Line.is_object() ? Line.value("frame", (int64_t)-1) : -1;
}

// A window can go between finding and grabbing it; such errors only lose that grab.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

struct FRun : FShowRun
{
	std::vector<FGrab> Grabs;
};

FRun RunWindowed(const FXServer& Server, const FTestTempDir& Work)
{
	FRun Run;
	const std::string TraceFile = Work / "show.trace.jsonl", LogFile = Work / "show.log";
	::Display* X = XOpenDisplay(Server.Display.c_str());
	if (!X) { Run.Log = "cannot connect to " + Server.Display; return Run; }
	XSetErrorHandler(IgnoreXError);
	// The show lasts about 6400 frames at 60 per second; the limit only stops a run that never quits.
	int SpawnError = 0;
	const auto Start = std::chrono::steady_clock::now();
	const pid_t Pid = Spawn({BF_EXE_PATH, std::string(BF_SOURCE_ROOT) + "/brinefold.uproject", "-windowed", "-ResX=" + std::to_string(Width),
	                         "-ResY=" + std::to_string(Height), "-fps=60", "-nosound", "-maxframes=12000", "-trace=" + TraceFile},
	                        Environment(Server.Display), LogFile, SpawnError);
	if (Pid < 0) { Run.Log = "cannot start " BF_EXE_PATH; XCloseDisplay(X); return Run; }
	int WaitStatus = 0;
	while (waitpid(Pid, &WaitStatus, WNOHANG) == 0)
	{
		if (std::optional<FGrab> Grab = GrabWindow(X))
		{
			Grab->Frame = LastTracedFrame(TraceFile);
			Run.Grabs.push_back(*Grab);
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(200));
	}
	XCloseDisplay(X);
	Run.WallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	Run.ExitCode = ExitCodeOf(WaitStatus);
	Run.Log = ReadText(LogFile);
	Run.Trace = ReadTrace(TraceFile);
	return Run;
}

// Index of the first event named Event at or after From whose Field is Value (any when Field is empty).
size_t Find(const FRun& Run, size_t From, const char* Event, const char* Field = "", const char* Value = "")
{
	for (size_t I = From; I < Run.Trace.size(); ++I)
		if (Run.Trace[I].value("event", "") == Event && (!*Field || Run.Trace[I].value(Field, "") == Value)) return I;
	return Run.Trace.size();
}

size_t PresentedBetween(const FRun& Run, size_t From, size_t To)
{
	size_t N = 0;
	for (size_t I = From; I < To && I < Run.Trace.size(); ++I)
		if (Run.Trace[I].value("event", "") == "FrameRendered" && Run.Trace[I].value("presented", false)) ++N;
	return N;
}

TEST(WindowedShow, ShowsTheLoadingScreenThenTheShowAndQuitsAtItsEnd)
{
	const FTestTempDir Work;
	const FXServer Server(Work / "xvfb.log");
	ASSERT_TRUE(Server.Error.empty()) << Server.Error;
	const FRun Run = RunWindowed(Server, Work);
	ASSERT_EQ(Run.ExitCode, 0) << "the show must end at its Quit step\n" << Run.Log.substr(Run.Log.size() > 4000 ? Run.Log.size() - 4000 : 0);
	ASSERT_FALSE(Run.Trace.empty()) << Run.Log;

	// The window opens at the asked size before the first frame.
	const size_t Opened = Find(Run, 0, "WindowOpened");
	ASSERT_LT(Opened, Run.Trace.size()) << "no window was opened\n" << Run.Log;
	EXPECT_EQ(Run.Trace[Opened]["width"], Width);
	EXPECT_EQ(Run.Trace[Opened]["height"], Height);
	EXPECT_EQ(Run.Trace[Opened]["fullscreen"], false);
	EXPECT_LT(Opened, Find(Run, 0, "FrameRendered"));

	// Every rendered frame reaches the window at that size.
	size_t Frames = 0, Presented = 0, OtherSize = 0;
	for (const FJson& J : Run.Trace)
		if (J.value("event", "") == "FrameRendered")
		{
			++Frames;
			Presented += J.value("presented", false);
			OtherSize += J["width"] != Width || J["height"] != Height;
		}
	EXPECT_GT(Frames, 0u);
	EXPECT_EQ(Presented, Frames);
	EXPECT_EQ(OtherSize, 0u) << "frames not rendered at " << Width << "x" << Height;

	// The loading screen first, frames while it shows, its removal, frames of the show, then the quit.
	const size_t Loading = Find(Run, 0, "WidgetAdded", "class", "WBP_LoadingScreen_C");
	ASSERT_LT(Loading, Run.Trace.size()) << "the loading screen was never shown";
	EXPECT_EQ(Find(Run, 0, "WidgetAdded"), Loading) << "another widget was shown before the loading screen";
	const size_t Removed = Find(Run, Loading, "WidgetRemoved", "class", "WBP_LoadingScreen_C");
	ASSERT_LT(Removed, Run.Trace.size()) << "the loading screen was never removed";
	const size_t Quit = Find(Run, Removed, "QuitRequested");
	ASSERT_LT(Quit, Run.Trace.size()) << "no quit after the loading screen went";
	EXPECT_EQ(Find(Run, 0, "QuitRequested"), Quit) << "a quit came before the loading screen went";
	EXPECT_EQ(Run.Trace[Quit]["command"], "quit");
	EXPECT_GT(PresentedBetween(Run, Loading, Removed), 0u) << "no frame was presented while the loading screen showed";
	EXPECT_GT(PresentedBetween(Run, Removed, Quit), 0u) << "no frame of the show was presented";

	// The server's view of the window: its size, and once the loading screen
	// has gone, pictures with something drawn that change as the show goes on.
	// (A picture of one colour is possible: a scene may draw nothing but its background.)
	ASSERT_FALSE(Run.Grabs.empty()) << "the window was never seen on the X server";
	const int64_t RemovedFrame = Run.Trace[Removed]["frame"].get<int64_t>();
	std::set<uint64_t> Pictures;
	size_t Blank = 0, GrabsOfOtherSize = 0;
	for (const FGrab& G : Run.Grabs)
	{
		GrabsOfOtherSize += G.Width != Width || G.Height != Height;
		if (G.bBlank) ++Blank;
		else if (G.Frame > RemovedFrame) Pictures.insert(G.Hash);
	}
	EXPECT_EQ(GrabsOfOtherSize, 0u) << "the window was not " << Width << "x" << Height << " on the X server";
	EXPECT_GE(Pictures.size(), 2u) << Run.Grabs.size() << " grabs, " << Blank << " of one colour: the show's picture never changed in the window";
	std::cout << "[ window ] " << Run.Trace.back()["time"].get<double>() << " s of game time in " << Run.WallSeconds << " s; " << Run.Grabs.size()
	          << " grabs, " << Blank << " of one colour, " << Pictures.size() << " different pictures of the show\n";
}
}
