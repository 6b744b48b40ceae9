-- sample.sql: SQL for the golden test.
/* A block
   comment */
CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name VARCHAR(100) NOT NULL DEFAULT '',
    score DECIMAL(10, 2) DEFAULT 0.0
);

INSERT INTO users (name, score) VALUES ('O''Brien', 12.5), ("quoted", 0x1F);

select u.name, count(*) as total
  from users u
  left join orders o on o.user_id = u.id
 where u.score >= :min and u.name like 'A%'
 group by u.name
 order by total desc
 limit 10;

CREATE FUNCTION add(a int, b int) RETURNS int AS $$ SELECT a + b $$ LANGUAGE sql;
CREATE FUNCTION add_one(add integer) RETURNS integer
    IMMUTABLE STRICT AS 'SELECT add + 1';
CREATE TABLE ops (
    add int,
    key text
);
SELECT o.add FROM ops o;
CREATE DICTIONARY d (id UInt64) PRIMARY KEY id;
-- Definitions of operator classes and types.
CREATE OPERATOR CLASS box_ops DEFAULT FOR TYPE box USING gist AS STORAGE box;
CREATE TYPE complex (INPUT = complex_in, OUTPUT = complex_out);
COMMENT ON FUNCTION twice(int) IS 'doubles its argument';
