-- sample.sql: SQL for the golden test.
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
