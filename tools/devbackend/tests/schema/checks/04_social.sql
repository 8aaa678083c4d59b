-- Favourites, reports, follows, blocks, reviews.
select pg_temp.login(5);   -- David
do $$
begin
  -- At most one favourite row per user and product.
  insert into public.favorites (user_id, entity_type, entity_id) values (auth.uid()::text, 'product', pg_temp.id('a', 2));
  perform pg_temp.fails(format('insert into public.favorites (user_id, entity_type, entity_id) values (%L, %L, %L)',
                               auth.uid(), 'product', pg_temp.id('a', 2)), '23505');
  -- Any text is accepted as the favourite's target (sample listings).
  insert into public.favorites (user_id, entity_type, entity_id) values (auth.uid()::text, 'product', 'p1');
  -- Only the own favourites are visible and removable.
  assert (select count(*) from public.favorites) = 6;
  assert pg_temp.changed(format('delete from public.favorites where user_id = %L', pg_temp.u(6))) = 0;
  perform pg_temp.fails(format('insert into public.favorites (user_id, entity_id) values (%L, %L)', pg_temp.u(6), 'x'), '42501');

  -- A repeated report gives 23505 (the client shows "You already reported this").
  insert into public.reports (reporter_id, target_type, target_id, reason, details)
  values (auth.uid()::text, 'product', pg_temp.id('a', 3), 'Scam or fraud', null);
  perform pg_temp.fails(format('insert into public.reports (reporter_id, target_type, target_id, reason) values (%L, %L, %L, %L)',
                               auth.uid(), 'product', pg_temp.id('a', 3), 'Other'), '23505');
  -- Reporting in someone else's name is refused; reports stay anonymous to other users.
  perform pg_temp.fails(format('insert into public.reports (reporter_id, target_type, target_id, reason) values (%L, %L, %L, %L)',
                               pg_temp.u(6), 'user', pg_temp.u(4), 'Other'), '42501');
  assert (select count(*) from public.reports) = 2, 'David sees his own two reports only';

  -- Follows: one row per pair; the followed user is notified.
  insert into public.follows (follower_id, following_id) values (auth.uid()::text, pg_temp.u(4));
  perform pg_temp.fails(format('insert into public.follows (follower_id, following_id) values (%L, %L)', auth.uid(), pg_temp.u(4)), '23505');
  perform pg_temp.fails(format('insert into public.follows (follower_id, following_id) values (%L, %L)', pg_temp.u(4), pg_temp.u(5)), '42501');
  assert (select count(*) from public.follows where following_id = pg_temp.u(2)) = 3, 'followers are public';

  -- Blocks are private to the blocker.
  insert into public.blocks (blocker_id, blocked_id) values (auth.uid()::text, pg_temp.u(4));
  perform pg_temp.fails(format('insert into public.blocks (blocker_id, blocked_id) values (%L, %L)', auth.uid(), pg_temp.u(4)), '23505');
  assert (select count(*) from public.blocks) = 1;

  -- A review is stored under the reviewer's own id only.
  perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 1)',
                               pg_temp.u(6), 'service', pg_temp.id('b', 3)), '42501');
  insert into public.reviews (reviewer_id, entity_type, entity_id, rating, comment)
  values (auth.uid()::text, 'service', pg_temp.id('b', 3), 3.0, 'OK');
end $$;

-- One review per reviewer and thing; none of a thing that does not exist; none of one's own.
select pg_temp.login(5);   -- David
do $$
begin
  perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 5)',
                               auth.uid(), 'service', pg_temp.id('b', 3)), '23505');
  perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 5)',
                               auth.uid(), 'product', 'no-such-product'), '23503', 'does not exist');
  perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 5)',
                               auth.uid(), 'business', pg_temp.id('a', 1)), '23503', 'does not exist');
  -- Nor does editing the own review move it onto a thing already reviewed.
  perform pg_temp.fails(format('update public.reviews set entity_id = %L where reviewer_id = %L and entity_id = %L',
                               pg_temp.id('b', 1), auth.uid(), pg_temp.id('b', 3)), '23505');
end $$;

select pg_temp.owner();
create temp table own_things on commit drop as
  select 'product' as kind, id, seller_id as owner from (select * from public.products order by id limit 1) x
  union all select 'service', id, provider_id from (select * from public.services order by id limit 1) x
  union all select 'property_broker', id, broker_id from (select * from public.properties order by id limit 1) x
  union all select 'business', id, owner_id from (select * from public.businesses order by id limit 1) x
  union all select 'shop', id, owner_id from (select * from public.businesses order by id limit 1) x;
grant select on own_things to authenticated;
do $$
declare t record;
begin
  assert (select count(*) from own_things) = 5;
  for t in select * from own_things loop
    perform pg_temp.login(right(t.owner, 12)::int);
    perform pg_temp.fails(format('insert into public.reviews (reviewer_id, entity_type, entity_id, rating) values (%L, %L, %L, 5)',
                                 t.owner, t.kind, t.id), '42501', 'own listing');
  end loop;
  -- Moving a review onto one's own listing is refused as well.
  perform pg_temp.login(right((select owner from own_things where kind = 'service'), 12)::int);
  insert into public.reviews (reviewer_id, entity_type, entity_id, rating)
  values (auth.uid()::text, 'product', (select id from public.products where seller_id <> auth.uid()::text order by id limit 1), 4);
  perform pg_temp.fails(format('update public.reviews set entity_type = %L, entity_id = %L where reviewer_id = %L',
                               'service', (select id from own_things where kind = 'service'), auth.uid()), '42501', 'own listing');
end $$;

select pg_temp.login(3);   -- Brian: the blocks of others are invisible, the ratings moved
do $$
begin
  assert (select count(*) from public.blocks) = 0;
  assert (select row(rating, review_count)::text from public.services where id = pg_temp.id('b', 3)) = '(3.00,1)',
         'the service rating follows its reviews';
  assert (select row(rating, review_count)::text from public.profiles where id = pg_temp.u(3)) = '(4.20,5)',
         'the provider rating follows the reviews of all his listings';
  assert (select count(*) from public.notifications where type = 'rating' and created_at = now()) = 1;
  assert (select count(*) from public.notifications where type = 'follow' and created_at = now()) = 0;
end $$;

select pg_temp.login(4);
do $$
begin
  assert (select count(*) from public.notifications where type = 'follow' and created_at = now()) = 1,
         'a new follower is notified';
end $$;

rollback;
