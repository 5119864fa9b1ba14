/*
 * Checks how Activity finds host methods and calls them. A test registers a handler under a class,
 * name and JNI-style signature, then calls it by the same three strings, and the result tells
 * whether a method was found. Refused registrations show up in ErrorLog, while a failed lookup
 * shows only in the return value and the onCall observer. The focus notices are separate: they run
 * the volume callbacks, if set.
 */
#include "engine/platform/activity.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/test_support.h"

using eng::Activity;
using testing_support::ErrorLog;

namespace {

constexpr const char* kCls = "org/garagepals/game/AppActivity";

TEST(ActivityTest, MethodsAreFoundByClassNameAndSignatureOnly) {
  ErrorLog errors;
  Activity activity;
  int exitShown = 0;
  activity.provideVoid(kCls, "showExitPop", "()V", [&] { ++exitShown; });
  activity.provideBool(kCls, "isConnected", "()Z", [] { return true; });

  EXPECT_TRUE(activity.callStaticVoidMethod(kCls, "showExitPop", "()V"));
  EXPECT_EQ(exitShown, 1);
  // The optional keeps two answers apart: a method that returned false, and no method at all. The
  // mismatches below expect the empty one.
  EXPECT_EQ(activity.callStaticBooleanMethod(kCls, "isConnected", "()Z"), std::optional<bool>(true));

  // Any mismatch is a method that does not exist: skipped, silently.
  EXPECT_FALSE(activity.callStaticVoidMethod(kCls, "showNetworkErrorMessage", "()V"));
  EXPECT_FALSE(activity.callStaticVoidMethod("org/other/Activity", "showExitPop", "()V"));
  EXPECT_FALSE(activity.callStaticVoidMethod(kCls, "showExitPop", "(I)V"));
  EXPECT_FALSE(activity.callStaticBooleanMethod(kCls, "isConnected", "()V"));
  EXPECT_FALSE(activity.callStaticBooleanMethod(kCls, "showExitPop", "()V"));  // exists, but void
  EXPECT_FALSE(activity.callStaticVoidMethod(kCls, "isConnected", "()Z"));     // exists, but boolean
  // Still 1, so none of the failed lookups ran the handler on the way.
  EXPECT_EQ(exitShown, 1);
  EXPECT_EQ(errors.count(), 0u);
}

TEST(ActivityTest, RegistrationWithAMismatchedSignatureIsRefused) {
  ErrorLog errors;
  Activity activity;
  // The return part of the signature must fit the kind of handler: Z for provideBool, V for
  // provideVoid. "V" alone fails because it has no parameter list.
  activity.provideVoid(kCls, "isConnected", "()Z", [] {});
  activity.provideBool(kCls, "showExitPop", "()V", [] { return true; });
  activity.provideVoid(kCls, "broken", "V", [] {});
  EXPECT_EQ(errors.count(), 3u);
  // A refused handler is not stored, so a call with the very same strings finds nothing.
  EXPECT_FALSE(activity.callStaticVoidMethod(kCls, "isConnected", "()Z"));
  EXPECT_FALSE(activity.callStaticBooleanMethod(kCls, "showExitPop", "()V"));
  EXPECT_NE(errors.messages[0].find("isConnected"), std::string::npos);
}

TEST(ActivityTest, ObserverHearsOfEveryCallFoundOrNot) {
  Activity activity;
  std::vector<std::tuple<std::string, std::string, bool>> calls;
  activity.onCall = [&](const std::string&, const std::string& name, const std::string& sig, bool found) {
    calls.emplace_back(name, sig, found);
  };
  activity.provideBool(kCls, "isConnected", "()Z", [] { return false; });
  EXPECT_EQ(activity.callStaticBooleanMethod(kCls, "isConnected", "()Z"), std::optional<bool>(false));
  activity.callStaticVoidMethod(kCls, "showNetworkErrorMessage", "()V");
  const std::vector<std::tuple<std::string, std::string, bool>> expected = {
      {"isConnected", "()Z", true}, {"showNetworkErrorMessage", "()V", false}};
  EXPECT_EQ(calls, expected);
}

TEST(ActivityTest, FocusChangesCallTheVolumeCallbacksWhenTheGameSetThem) {
  Activity activity;
  activity.notifyFocusLost();  // nothing set yet: nothing happens
  activity.notifyFocusGained();
  std::string order;
  activity.volumeOff = [&] { order += "off "; };
  activity.volumeOn = [&] { order += "on "; };
  activity.notifyFocusLost();
  activity.notifyFocusGained();
  EXPECT_EQ(order, "off on ");
}

}  // namespace
