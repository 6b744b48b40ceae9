// sample.mm: Objective-C++ for the golden test.
#import <Foundation/Foundation.h>
#include "local.h"

/* A block comment. TODO: none */
@protocol Greeting <NSObject>
@optional
- (NSString *)greet:(NSString *)name;
@end

@interface Greeter : NSObject <Greeting>
@property (nonatomic, copy, nullable) NSString *prefix;
+ (instancetype)sharedGreeter;
@end

namespace util {
template <typename T> T twice(T x) { return x * 2; }
}

@implementation Greeter
@synthesize prefix = _prefix;
+ (instancetype)sharedGreeter {
    static Greeter *shared = nil;
    return shared ?: (shared = [[self alloc] init]);
}
- (NSString *)greet:(NSString *)name {
    NSArray *parts = @[ @"Hello", name, @42, @(util::twice(3.5)) ];
    NSDictionary *d = @{ @"ok": @YES, @"count": @(parts.count) };
    @try {
        NSLog(@"%@ %@\n", self.prefix, [parts componentsJoinedByString:@", "]);
    } @catch (NSException *e) {
        @throw;
    }
    SEL s = @selector(greet:);
    return d[@"ok"] ? @"yes" : nullptr == nullptr ? @"no" : nil;
}
@end
