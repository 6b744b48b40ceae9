// sample.rs: Rust for the golden test.
use std::collections::HashMap;

/* Nested /* block */ comment */
#[derive(Debug, Clone)]
pub struct Point<'a> {
    name: &'a str,
    x: i32,
}

impl<'a> Point<'a> {
    pub fn new(name: &'a str) -> Self {
        Point { name, x: 0x1F_i32 }
    }
}

fn main() -> Result<(), Box<dyn std::error::Error>> {
    let raw = r#"raw "quoted" text"#;
    let bytes = b"bytes\n";
    let c = '\u{1F600}';
    let mut map: HashMap<String, u64> = HashMap::new();
    map.insert(String::from("one"), 1_000u64);
    if let Some(v) = map.get("one") {
        println!("{} {} {:?} {}", raw, v, bytes, c);
    }
    let f = 2.5e-3_f64;
    Ok(())
}
// An attribute whose string goes on over lines, and nested brackets.
#[must_use = "the guard releases the lock when dropped; bind it \
              to a name to keep it"]
#[cfg_attr(all(unix, not(target_os = "macos")), path = "unix[1].rs")]
pub fn lock() -> Guard { Guard::new("]") }
