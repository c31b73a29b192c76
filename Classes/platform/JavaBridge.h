// The native side of the Java bridge, in one place: the names of the shell's classes, the
// six native entries the shell calls (banner shown, interstitial closed, rewarded video
// viewed, clicked, canceled, loaded) and their registration tables. Only JavaBridge.cpp and
// the engine's JNI host include jni.h; everything here is plain C++. The library's
// JNI_OnLoad (android/main.cpp) binds them.
//
// Every shell entry may be called on any Java thread; it only queues its work for the main
// thread (engine::runOnMainThread), where the facade or the rewarded-video delegate runs it.
//
// The binding happens before any shell class is initialised, so a shell whose static
// initialiser already reports something reaches bound natives.
#pragma once

#include <string>

/// The shell's service class ("cn/quorvan/toolkit/FunctionLibrary").
extern const char kFunctionLibraryClass[];
/// The shell's rewarded-video class ("cn/quorvan/toolkit/RewardedAdsLibrary").
extern const char kRewardedAdsLibraryClass[];

/// Binds the six shell entries to their classes through the JNI host, now for classes already
/// resolved and later whenever they are (again). Once per process; later calls do nothing.
void registerJavaNatives();

/// Takes the Java VM of `env` (the calling Java thread's JNIEnv*) for the JNI host, unless the
/// host already uses it, and binds the natives. False when `env` is null.
bool adoptJavaEnvironment(void* env);

/// The platform's default locale as Java sees it (java.util.Locale.getDefault()): its
/// language ("zh") and country ("CN", "" when it has none). False, with both untouched,
/// when there is no VM or the call fails.
bool javaDefaultLocale(std::string& language, std::string& region);
