-- Listings: readable by everyone, changed only by their owner; backend-filled columns.
select pg_temp.guest();
do $$
begin
  -- Paused and sold listings stay readable; sample ids give empty results, not errors.
  assert (select count(*) from public.products) = 17;
  assert (select count(*) from public.products where id = 'p1') = 0;
  assert (select count(*) from public.profiles where id = 's1') = 0;
  -- Guests count a view; guests change nothing else.
  perform public.increment_product_views(pg_temp.id('a', 3));
  assert (select view_count from public.products where id = pg_temp.id('a', 3)) = 52;
  perform pg_temp.fails(format('delete from public.products where id = %L', pg_temp.id('a', 3)), '42501');
  perform pg_temp.fails(format('update public.products set title = %L', 'x'), '42501');
end $$;

select pg_temp.login(5);   -- David
do $$
declare new_id text;
begin
  -- Someone else's listing: neither update nor delete reaches it.
  assert pg_temp.changed(format('update public.products set price = 1 where id = %L', pg_temp.id('a', 1))) = 0;
  assert pg_temp.changed(format('delete from public.products where id = %L', pg_temp.id('a', 1))) = 0;
  assert pg_temp.changed(format('update public.services set title = %L where id = %L', 'x', pg_temp.id('b', 1))) = 0;
  assert pg_temp.changed(format('update public.properties set price = 1 where id = %L', pg_temp.id('c', 1))) = 0;
  assert pg_temp.changed(format('update public.businesses set business_name = %L where id = %L', 'x', pg_temp.id('d', 1))) = 0;
  assert pg_temp.changed(format('delete from public.businesses where id = %L', pg_temp.id('d', 1))) = 0;
  -- Posting under another seller's name is refused.
  perform pg_temp.fails(format('insert into public.products (seller_id, title) values (%L, %L)', pg_temp.u(2), 'x'), '42501');
  perform pg_temp.fails(format('insert into public.product_images (product_id, image_url) values (%L, %L)',
                               pg_temp.id('a', 1), 'http://x/y.jpg'), '42501');
  -- The own listing: posted, read back, edited; the backend fills country and shop.
  insert into public.products (seller_id, title, description, price, currency, condition, location, category_id, status)
  values (auth.uid()::text, 'Desk lamp', '', 25, 'USD', 'New', 'Entebbe, Uganda', 5, 'approved')
  returning id into new_id;
  assert (select row(country, shop_id, status, view_count, is_sponsored)::text from public.products where id = new_id)
         = '(Uganda,,approved,0,f)';
  assert pg_temp.changed(format('update public.products set stock_quantity = 4, view_count = 1000, is_sponsored = true where id = %L', new_id)) = 1;
  assert (select row(stock_quantity, view_count, is_sponsored)::text from public.products where id = new_id) = '(4,0,f)',
         'owners cannot raise their own counters';
  assert pg_temp.changed(format('delete from public.products where id = %L', new_id)) = 1;
  -- Posting with a forged counter is refused.
  perform pg_temp.fails(format('insert into public.products (seller_id, title, view_count) values (%L, %L, 50)', auth.uid(), 'x'), '42501');
end $$;

select pg_temp.login(2);   -- Amina: her listing gets her shop; a price cut tells those who saved it
do $$
declare new_id text;
begin
  insert into public.products (seller_id, title, price, location) values (auth.uid()::text, 'Scarf', 30000, 'Kampala')
  returning id into new_id;
  assert (select row(shop_id, country)::text from public.products where id = new_id)
         = format('(%s,Uganda)', pg_temp.id('d', 1)), 'shop of the seller and country of the profile';
  update public.products set price = 3000000 where id = pg_temp.id('a', 1);
  update public.products set status = 'sold', sold_price = 2900000 where id = pg_temp.id('a', 2);
end $$;
select pg_temp.owner();
do $$
begin
  assert (select count(*) from public.notifications where user_id = pg_temp.u(5) and type = 'price_drop'
           and entity_type = 'product' and entity_id = pg_temp.id('a', 1) and created_at = now()
           and body = 'iPhone 13 Pro 256GB is now UGX 3,000,000') = 1,
         'a price drop notifies the users who saved the product';
end $$;

rollback;
