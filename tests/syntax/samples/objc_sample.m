// objc_sample.m: an Objective-C file among the .m files, for the golden test.
#import <Foundation/Foundation.h>

int main(int argc, const char *argv[]) {
    % not a MATLAB comment here
    printf("%d files\n", argc);
    return 0;
}
