// sample.zig: Zig for the golden test.
//! Module documentation.
const std = @import("std");
const Allocator = std.mem.Allocator;

/// A point in the plane.
const Point = struct {
    x: i32,
    y: u7 = 0x1F,

    pub fn norm(self: Point) f64 {
        return @sqrt(@as(f64, @floatFromInt(self.x * self.x)));
    }
};

const Error = error{ OutOfMemory, Invalid };

pub fn main() !void {
    const stdout = std.io.getStdOut().writer();
    var total: usize = 1_000 + 0o17 + 0b1010;
    const text =
        \\multi-line "string"
        \\with no escapes \n
    ;
    try stdout.print("Hello, {s}! {d}\n", .{ "Zig", total });
    outer: for (0..10) |i| {
        if (i == 3) continue :outer;
        if (i == 8) break :outer;
        total += i;
    }
    const c: u8 = 'A';
    const maybe: ?i32 = null;
    const val = maybe orelse undefined;
    _ = .{ c, val, text };
}

test "point" {
    try std.testing.expect((Point{ .x = 3 }).norm() == 3.0);
}
